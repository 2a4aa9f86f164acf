/*
 * Computes the calculator's functions: a table ties their names to codes, and Apply works out a
 * code for one or two arguments, calling the helpers for the longer formulas. Failures travel
 * through the Fail reference: Apply first sets it to kNoFailure, and a helper writes to it only
 * when it fails, returning 0 as well. Since 0 is also a proper result, a caller has to compare
 * Fail with kNoFailure. Nothing is kept between calls.
 */
#include "calc/calcmath.h"

#include <cmath>
#include <limits>

namespace qor::calcmath {
namespace {

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

Extended ArcTan(Extended X) { return std::atan(X); }

// Uses asin x = atan(x / sqrt(1 - x * x)). At 1 and -1 the root is 0, so these two are answered
// before the division. For 0.5 the quotient is 0.577 and the result pi / 6.
Extended ArcSin(Extended X, int32_t& Fail) {
  if (std::fabs(X) > 1) {
    Fail = 4;
    return 0;
  }
  if (X == 1) return kPi / 2;
  if (X == -1) return -kPi / 2;
  return ArcTan(X / std::sqrt(1 - X * X));
}

// The complement of the arc sine, pi / 2 - asin x, with the ends again taken out before the
// division by 0.
Extended ArcCos(Extended X, int32_t& Fail) {
  if (std::fabs(X) > 1) {
    Fail = 4;
    return 0;
  }
  if (X == 1) return 0;
  if (X == -1) return kPi;
  return kPi / 2 - ArcTan(X / std::sqrt(1 - X * X));
}

// The base comes first: Log(2, 8) is 3. A base of 1 is refused because its logarithm, the divisor,
// is 0. X is tested before the base, so its code 3 wins when both are bad.
Extended Log(Extended Base, Extended X, int32_t& Fail) {
  if (X <= 0) {
    Fail = 3;
    return 0;
  }
  if (Base <= 0 || Base == 1) {
    Fail = kFailedWithoutCode;
    return 0;
  }
  if (X == 1) return 0;
  return std::log(X) / std::log(Base);
}

Extended Root(Extended X, Extended N, int32_t& Fail) {
  // The negated test also refuses a NaN, which fails every comparison.
  if (!(N >= 1) || N != std::floor(N)) {
    Fail = kFailedWithoutCode;
    return 0;
  }
  // An odd root exists for negative numbers: it is taken of the absolute value and the sign put
  // back, so Root(-8, 3) is -2. For 0 the sign factor makes the product 0.
  if (std::fmod(N, 2) != 0) return (X < 0 ? -1 : X > 0 ? 1 : 0) * std::exp(std::log(std::fabs(X)) / N);
  if (X > 0) return std::exp(std::log(X) / N);
  Fail = kFailedWithoutCode;
  return 0;
}

// Euclid's algorithm on whole numbers: 12 and 18 go through the pairs (18, 12), (12, 6) and (6,
// 0), giving 6. Fractions and a Y of 0 are refused; an X of 0 gives the absolute value of Y.
Extended Gcd(Extended X, Extended Y, int32_t& Fail) {
  if (X != std::floor(X) || Y != std::floor(Y) || Y == 0) {
    Fail = 0;
    return 0;
  }
  Comp a = Round64(X), b = Round64(Y);
  while (b != 0) {
    const Comp r = CompMod(a, b);
    a = b;
    b = r;
  }
  // Remainders of negative numbers can be negative, so the sign is dropped at the end.
  return std::fabs(static_cast<Extended>(a));
}

// The logarithm of the gamma function by Stirling's series, which is accurate only for large X.
// Smaller ones are first raised to at least 8 with gamma(X + 1) = X * gamma(X), p collecting the
// factors, and log(p) is taken off at the end. For 5, p is 5 * 6 * 7 = 210 and gamma(8) = 5040, so
// the result is ln 24. A negative p makes the result NaN, without a Fail code.
Extended LnGamma(Extended X) {
  // Below this the raising loop would take too long and its product
  // overflows long before: no value.
  if (X < -1e6L) return kNaN;
  Extended p = 1;
  while (X < 8) {
    p *= X;
    X += 1;
  }
  const Extended z = 1 / (X * X);
  // The series is summed from its smallest term down to 1 / 12, each step multiplying by z = 1 /
  // X^2; the last division by X gives the odd powers.
  Extended s = -z * 3617 / 122400;
  s = s * z + 1.0L / 156;
  s = s * z - 691.0L / 360360;
  s = s * z + 1.0L / 1188;
  s = s * z - 1.0L / 1680;
  s = s * z + 1.0L / 1260;
  s = s * z - 1.0L / 360;
  s = s * z + 1.0L / 12;
  return s / X + std::log(2 * kPi) / 2 - std::log(p) - X + (X - 0.5L) * std::log(X);
}

Extended Gamma(Extended X, int32_t& Fail) {
  if (X > 0) return std::exp(LnGamma(X));
  // Gamma has no value at 0 and the negative whole numbers; the sine below would be 0 there.
  if (X == std::floor(X)) {
    Fail = 3;
    return 0;
  }
  // The reflection formula moves a negative X to 1 - X, which is above 1. For -0.5 it is pi / (-1
  // * gamma(1.5)), about -3.545.
  return kPi / (std::sin(kPi * X) * std::exp(LnGamma(1 - X)));
}

// Fails without a message when the divisor is 0.
Extended Ratio(Extended N, Extended D, int32_t& Fail) {
  if (D == 0) {
    Fail = kFailedWithoutCode;
    return 0;
  }
  return N / D;
}

}  // namespace

// Several spellings may share one code. A new code needs its case in Apply too, and a place in
// TakesTwo if it reads Y. IF is named here, but Apply does no work for it.
const TFunctionName FunctionNames[] = {
    {"ABS", fnAbs},         {"SQR", fnSqr},           {"SQRT", fnSqrt},       {"EXP", fnExp},
    {"LN", fnLn},           {"LG", fnLg},             {"LOG10", fnLg},        {"LOG2", fnLog2},
    {"LOG", fnLog},         {"POW", fnPow},           {"ROOT", fnRoot},       {"HYPOT", fnHypot},
    {"HYP", fnHypot},       {"MIN", fnMin},           {"MAX", fnMax},         {"GCD", fnGcd},
    {"LCM", fnLcm},         {"IF", fnIf},             {"SIN", fnSin},         {"COS", fnCos},
    {"TAN", fnTan},         {"TG", fnTan},            {"COT", fnCot},         {"CTG", fnCot},
    {"COTAN", fnCot},       {"SEC", fnSec},           {"CSC", fnCsc},         {"COSEC", fnCsc},
    {"ARCSIN", fnArcSin},   {"ASIN", fnArcSin},       {"ARCCOS", fnArcCos},   {"ACOS", fnArcCos},
    {"ARCTAN", fnArcTan},   {"ATAN", fnArcTan},       {"ARCCOTAN", fnArcCot}, {"ARCCTG", fnArcCot},
    {"ARCSEC", fnArcSec},   {"ARCCOSEC", fnArcCsc},   {"ARCCSC", fnArcCsc},   {"SINH", fnSinh},
    {"SH", fnSinh},         {"COSH", fnCosh},         {"CH", fnCosh},         {"TANH", fnTanh},
    {"TH", fnTanh},         {"COTH", fnCoth},         {"CTH", fnCoth},        {"SECH", fnSech},
    {"CSCH", fnCsch},       {"ARSINH", fnArSinh},     {"ARSH", fnArSinh},     {"ARCOSH", fnArCosh},
    {"ARCH", fnArCosh},     {"ARTANH", fnArTanh},     {"ARTH", fnArTanh},     {"ARCOTH", fnArCoth},
    {"ARCTH", fnArCoth},    {"ARCSECH", fnArSech},    {"ARCCSCH", fnArCsch},  {"DEGRAD", fnDegRad},
    {"RADDEG", fnRadDeg},   {"DEGGON", fnDegGon},     {"GONDEG", fnGonDeg},   {"GONRAD", fnGonRad},
    {"RADGON", fnRadGon},   {"SIGN", fnSign},         {"SGN", fnSign},        {"INT", fnInt},
    {"FRAC", fnFrac},       {"TRUNC", fnTrunc},       {"ROUND", fnRound},     {"FLOOR", fnFloor},
    {"CEIL", fnCeil},       {"FACT", fnFact},         {"DFACT", fnDFact},     {"GAMMA", fnGamma},
    {"LNGAMMA", fnLnGamma}, {"BIT", fnBit},           {"BITCNT", fnBitCnt},   {"ISPOWER", fnIsPower},
};
const std::size_t FunctionNameCount = std::size(FunctionNames);

// Has to agree with Apply: these are the codes for which it reads Y, and for the others Y is
// ignored.
bool TakesTwo(TFunction F) {
  switch (F) {
    case fnLog: case fnPow: case fnRoot: case fnHypot: case fnMin: case fnMax: case fnGcd: case fnLcm:
      return true;
    default:
      return false;
  }
}

bool IntegerArgument(TFunction F) { return F == fnBitCnt || F == fnIsPower; }

// Halves go away from 0: 2.5 becomes 3 and -2.5 becomes -3. A NaN or a value outside 32 bits gives
// INT32_MIN, as the cast would be undefined for it.
int32_t Round32(Extended X) {
  const Extended r = std::round(X);
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// The fraction is cut off before the range test, so 2147483647.9 still fits here, while Round32
// gives INT32_MIN for it.
int32_t Trunc32(Extended X) {
  const Extended r = std::trunc(X);
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return INT32_MIN;
  return static_cast<int32_t>(r);
}

Extended Power(Extended X, Extended Y, int32_t& Fail) {
  if (X == 0) {
    if (Y == 0) Fail = 6;
    return 0;
  }
  // Tested before the sign of X, so that a negative X to the power 0 is 1 and not a failure.
  if (Y == 0) return 1;
  // Base 2 keeps powers of two simple: for 2 to the 10th log2 gives 1, and exp2(10) is 1024.
  if (X > 0) return std::exp2(Y * std::log2(X));
  Fail = 3;
  return 0;
}

Extended Factorial(Extended X) {
  // Outside this range, and for a NaN, the result is 1 and not a failure, as there is no Fail to
  // set.
  if (!(X >= 0 && X <= 1754)) return 1;
  if (X != std::floor(X)) {
    // Gamma fails only for arguments of 0 or less, and X + 1 is at least 1 here, so the code can
    // be dropped. 0.5 gives gamma(1.5), about 0.886.
    int32_t unused = kNoFailure;
    return Gamma(X + 1, unused);
  }
  Extended r = 1;
  for (int i = 2; i <= static_cast<int>(X); ++i) r *= i;
  return r;
}

// The product of every second number down from X with its fraction cut off: 7.9 gives 7 * 5 * 3 =
// 105.
Extended DoubleFactorial(Extended X) {
  if (!(X > 0 && X <= 1754)) return 1;
  const int n = static_cast<int>(std::trunc(X));
  Extended r = 1;
  for (int i = n; i >= 2; i -= 2) r *= i;
  return r;
}

Extended Rotate(int32_t Width, bool Left, Extended Value, Extended Count, bool Round) {
  // Made unsigned so that a negative count works: -1 becomes 0xFFFFFFFF, which modulo 8 is 7, and
  // 7 places to the left are one to the right. This holds because each width divides 2^32. A count
  // out of range is INT32_MIN, which leaves 0 places.
  const auto n = static_cast<uint32_t>(Round ? Round32(Count) : Trunc32(Count));
  if (Width == 64) {
    const Comp v = Round ? Round64(Value) : Trunc64(Value);
    return static_cast<Extended>(Left ? CompRol(v, n % 64) : CompRor(v, n % 64));
  }
  const auto v = static_cast<uint32_t>(Round ? Round32(Value) : Trunc32(Value));
  switch (Width) {
    case 8: return Left ? RolByte(static_cast<uint8_t>(v), n % 8) : RorByte(static_cast<uint8_t>(v), n % 8);
    case 16: return Left ? RolWord(static_cast<uint16_t>(v), n % 16) : RorWord(static_cast<uint16_t>(v), n % 16);
    // Any other width is taken as 32 bits, and the result is read as signed: with the top bit set
    // it comes back negative.
    default: return static_cast<int32_t>(Left ? RolLong(v, n % 32) : RorLong(v, n % 32));
  }
}

Extended Apply(TFunction F, Extended X, Extended Y, int32_t& Fail) {
  Fail = kNoFailure;
  switch (F) {
    case fnAbs: return std::fabs(X);
    case fnSqr: return X * X;
    case fnSqrt:
      if (X < 0) {
        Fail = 3;
        return 0;
      }
      return std::sqrt(X);
    case fnExp: return std::exp(X);
    case fnLn:
      if (X <= 0) {
        Fail = 3;
        return 0;
      }
      return std::log(X);
    case fnLg: return Log(10, X, Fail);
    case fnLog2: return Log(2, X, Fail);
    // X is the base here, while Root below takes the number first and its degree second.
    case fnLog: return Log(X, Y, Fail);
    case fnPow: return Power(X, Y, Fail);
    case fnRoot: return Root(X, Y, Fail);
    case fnHypot: return std::sqrt(X * X + Y * Y);
    case fnMin: return X < Y ? X : Y;
    case fnMax: return X > Y ? X : Y;
    case fnGcd: return Gcd(X, Y, Fail);
    case fnLcm: {
      const Extended g = Gcd(X, Y, Fail);
      // Gcd has already set the code, which must reach the caller unchanged.
      if (Fail != kNoFailure) return 0;
      if (g == 0) {
        Fail = 0;
        return 0;
      }
      // The product over the greatest common divisor: for 4 and 6, 24 / 2 = 12.
      return static_cast<Extended>(Round64(X * Y)) / g;
    }
    case fnSin: return std::sin(X);
    case fnCos: return std::cos(X);
    case fnTan: return Ratio(std::sin(X), std::cos(X), Fail);
    case fnCot: return Ratio(std::cos(X), std::sin(X), Fail);
    case fnSec: return Ratio(1, std::cos(X), Fail);
    case fnCsc: return Ratio(1, std::sin(X), Fail);
    case fnArcSin: return ArcSin(X, Fail);
    case fnArcCos: return ArcCos(X, Fail);
    case fnArcTan: return ArcTan(X);
    // Gives values between 0 and pi without a jump at 0: -1 gives 3 * pi / 4.
    case fnArcCot: return kPi / 2 - ArcTan(X);
    case fnArcSec:
    case fnArcCsc:
      if (X == 0 || X == 1) {
        Fail = 8;
        return 0;
      }
      // Works on the reciprocal: the arc secant of 2 is ArcCos(0.5), pi / 3. An X between -1 and 1
      // has a reciprocal outside that range, so the helper fails with 4.
      return F == fnArcSec ? ArcCos(1 / X, Fail) : ArcSin(1 / X, Fail);
    case fnSinh: return (std::exp(X) - std::exp(-X)) / 2;
    case fnCosh: return (std::exp(X) + std::exp(-X)) / 2;
    case fnTanh: return (std::exp(X) - std::exp(-X)) / (std::exp(X) + std::exp(-X));
    case fnCoth: return Ratio(std::exp(X) + std::exp(-X), std::exp(X) - std::exp(-X), Fail);
    case fnSech: return 2 / (std::exp(X) + std::exp(-X));
    case fnCsch: return Ratio(2, std::exp(X) - std::exp(-X), Fail);
    case fnArSinh: return std::log(X + std::sqrt(X * X + 1));
    case fnArCosh:
      if (X < 1) {
        Fail = 9;
        return 0;
      }
      return std::log(X + std::sqrt(X * X - 1));
    case fnArTanh:
      if (std::fabs(X) >= 1) {
        Fail = 10;
        return 0;
      }
      return std::log((1 + X) / (1 - X)) / 2;
    case fnArCoth:
      // The reverse of the range for the inverse tanh above; written negated, it refuses a NaN
      // too.
      if (!(std::fabs(X) > 1)) {
        Fail = kFailedWithoutCode;
        return 0;
      }
      return std::log((X + 1) / (X - 1)) / 2;
    case fnArSech:
      if (X == 0) {
        Fail = kFailedWithoutCode;
        return 0;
      }
      return std::log((std::sqrt(1 - X * X) + 1) / X);
    case fnArCsch:
      if (X == 0) {
        Fail = kFailedWithoutCode;
        return 0;
      }
      // The root takes the sign of X so that the quotient stays positive. For -1 it is (-1.414 +
      // 1) / -1 = 0.414, whose logarithm is -0.881.
      return std::log(((X < 0 ? -1 : 1) * std::sqrt(X * X + 1) + 1) / X);
    case fnDegRad: return X * kPi / 180;
    case fnRadDeg: return X * 180 / kPi;
    case fnDegGon: return X * 200 / 180;
    case fnGonDeg: return X * 180 / 200;
    case fnGonRad: return X * kPi / 200;
    case fnRadGon: return X * 200 / kPi;
    case fnSign: return X < 0 ? -1 : X > 0 ? 1 : 0;
    case fnInt:
    case fnTrunc: return TruncExt(X);
    // The fraction keeps the sign of X: -2.5 gives -0.5.
    case fnFrac: return X - TruncExt(X);
    case fnRound: return static_cast<Extended>(Round64(X));
    case fnFloor: return FloorExt(X);
    case fnCeil: return CeilExt(X);
    case fnFact: return Factorial(X);
    case fnDFact: return DoubleFactorial(X);
    case fnGamma: return Gamma(X, Fail);
    case fnLnGamma: return LnGamma(X);
    case fnBit:
      if (X < 0) {
        Fail = 0;
        return 0;
      }
      return static_cast<Extended>(CompShl(1, ShiftCount(Round64(X))));
    case fnBitCnt: return CompBitCount(Round64(X));
    case fnIsPower: return CompIsPowerOf2(Round64(X)) ? 1 : 0;
    // These leave the switch and return 0 with Fail still kNoFailure, so a caller cannot tell this
    // from a result.
    case fnIf:
    case fnCount: break;
  }
  return 0;
}

}  // namespace qor::calcmath
