// The arithmetic both calculator engines share: the functions by name, the
// power, the factorials, and the conversions of the integer operators.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/comp64.h"

namespace qor::calcmath {

// A failure of a function: none, one without a message of its own (the
// previous message stays), or the index of its message.
inline constexpr int32_t kNoFailure = -2;
inline constexpr int32_t kFailedWithoutCode = -1;

enum TFunction : uint8_t {
  fnAbs, fnSqr, fnSqrt, fnExp, fnLn, fnLg, fnLog2, fnLog, fnPow, fnRoot, fnHypot, fnMin, fnMax, fnGcd, fnLcm,
  fnSin, fnCos, fnTan, fnCot, fnSec, fnCsc, fnArcSin, fnArcCos, fnArcTan, fnArcCot, fnArcSec, fnArcCsc,
  fnSinh, fnCosh, fnTanh, fnCoth, fnSech, fnCsch, fnArSinh, fnArCosh, fnArTanh, fnArCoth, fnArSech, fnArCsch,
  fnDegRad, fnRadDeg, fnDegGon, fnGonDeg, fnGonRad, fnRadGon, fnSign, fnInt, fnFrac, fnTrunc, fnRound,
  fnFloor, fnCeil, fnFact, fnDFact, fnGamma, fnLnGamma, fnBit, fnBitCnt, fnIsPower, fnIf,
  fnCount
};

// A name of the function table and what it stands for.
struct TFunctionName {
  std::string_view Name;
  TFunction Function;
};

// Every function name of the infix engine, aliases included.
extern const TFunctionName FunctionNames[];
extern const std::size_t FunctionNameCount;

// True for the functions of two arguments (IF, of two or three, apart).
bool TakesTwo(TFunction F);
// True for the functions whose argument is read in integer context.
bool IntegerArgument(TFunction F);

// F of X (and Y); Fail gets kNoFailure, kFailedWithoutCode or a message.
Extended Apply(TFunction F, Extended X, Extended Y, int32_t& Fail);

Extended Power(Extended X, Extended Y, int32_t& Fail);
Extended Factorial(Extended X);
Extended DoubleFactorial(Extended X);

// Rounded half away from zero to 32 bits; outside, the 32-bit indefinite.
int32_t Round32(Extended X);
// Cut toward zero to 32 bits; outside, the 32-bit indefinite.
int32_t Trunc32(Extended X);
// Rounded to nearest (even) and cut toward zero to 64 bits; outside, the
// 64-bit indefinite.
inline Comp Round64(Extended X) { return ExtToComp(X); }
inline Comp Trunc64(Extended X) { return ExtToComp(TruncExt(X)); }

// A shift count: 0..63 as it is, anything else beyond the width.
inline uint32_t ShiftCount(Comp N) { return N < 0 || N > 63 ? 64u : static_cast<uint32_t>(N); }

// The rotations: width 8, 16, 32 or 64; Left or right.
Extended Rotate(int32_t Width, bool Left, Extended Value, Extended Count, bool Round);

inline constexpr Extended kPi = 3.14159265358979323846264338327950288L;
inline constexpr Extended kE = 2.71828182845904523536028747135266250L;

}  // namespace qor::calcmath
