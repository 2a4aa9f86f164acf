/*
 * Does its multiplying and dividing of 64-bit integers by way of long double, so that results
 * round and overflow as a floating-point store would. Products, quotients and remainders return
 * through ExtToComp, which does the range check; negation, left and logical right shifts, rotates
 * and bit scans work on the unsigned form through U and S instead. The two condition functions
 * rebuild processor flags from a comparison and pick an answer by a four-bit code. Rounding
 * follows the thread's current mode, which MaskFpuExceptions sets to nearest.
 */
#include "core/comp64.h"

#include <bit>
#include <cfenv>
#include <cmath>

#include "core/runerror.h"

namespace qor {
namespace {

uint64_t U(Comp A) { return static_cast<uint64_t>(A); }
Comp S(uint64_t A) { return static_cast<Comp>(A); }

}  // namespace

uint32_t DivModU32(uint32_t Dividend, uint32_t Divisor, uint32_t& Remainder) {
  if (Divisor == 0) RunError(kReDivisionByZero);
  Remainder = Dividend % Divisor;
  return Dividend / Divisor;
}

Extended TruncExt(Extended X) { return std::trunc(X); }
Extended RoundExtToComp(Extended X) { return std::nearbyint(X); }
Extended CeilExt(Extended X) { return std::ceil(X); }
Extended FloorExt(Extended X) { return std::floor(X); }

Comp ExtToComp(Extended X) {
  // Rounded before the range test, so that a value which rounds up to 2^63 is caught too. A NaN
  // fails both comparisons and takes the same exit.
  const Extended r = std::nearbyint(X);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L)) return INT64_MIN;
  return static_cast<Comp>(r);
}

// Negated in unsigned arithmetic, where wrapping is defined: INT64_MIN comes back as itself.
Comp CompNeg(Comp A) { return S(~U(A) + 1); }
// C++ leaves a shift by 64 or more undefined, hence the test on N here and in the two shifts
// below.
Comp CompShl(Comp A, uint32_t N) { return N > 63 ? 0 : S(U(A) << N); }
Comp CompShr(Comp A, uint32_t N) { return N > 63 ? 0 : S(U(A) >> N); }
Comp CompSar(Comp A, uint32_t N) { return A >> (N > 63 ? 63 : N); }

Comp CompMul(Comp A, Comp B) {
  return ExtToComp(static_cast<Extended>(A) * static_cast<Extended>(B));
}

Extended CompDivExt(Comp A, Comp B) { return static_cast<Extended>(A) / static_cast<Extended>(B); }
// Truncated first because ExtToComp rounds: 7 / 4 = 1.75 would otherwise become 2. A zero divisor
// gives infinity or a NaN, and so INT64_MIN.
Comp CompDiv(Comp A, Comp B) { return ExtToComp(TruncExt(CompDivExt(A, B))); }
Comp CompMod(Comp A, Comp B) {
  // fmod gives the remainder the sign of A: -7 and 3 give -1.
  return ExtToComp(std::fmod(static_cast<Extended>(A), static_cast<Extended>(B)));
}

bool CompareByCondition(int32_t A, int32_t B, uint32_t Cond) {
  const auto ua = static_cast<uint32_t>(A);
  const auto ub = static_cast<uint32_t>(B);
  const uint32_t diff = ua - ub;
  const bool cf = ua < ub;
  const bool zf = diff == 0;
  const bool sf = (diff >> 31) != 0;
  // Signed overflow: A and B differ in sign, and so do A and the difference. With A = INT32_MIN
  // and B = 1, diff is 0x7FFFFFFF, sf is false and of is true, so case 12 still answers "less".
  const bool of = (((ua ^ ub) & (ua ^ diff)) >> 31) != 0;
  const bool pf = (std::popcount(diff & 0xFFu) % 2) == 0;
  switch (Cond & 15) {
    case 0: return of;
    case 1: return !of;
    case 2: return cf;
    case 3: return !cf;
    case 4: return zf;
    case 5: return !zf;
    case 6: return cf || zf;
    case 7: return !cf && !zf;
    case 8: return sf;
    case 9: return !sf;
    case 10: return pf;
    case 11: return !pf;
    case 12: return sf != of;
    case 13: return sf == of;
    case 14: return zf || sf != of;
    default: return !zf && sf == of;
  }
}

bool CompCompareByCondition(Comp A, Comp B, uint32_t Cond) {
  // A real comparison sets carry for below and zero for equal; overflow,
  // sign and parity stay clear for ordered operands.
  const bool cf = A < B;
  const bool zf = A == B;
  // Ordering shows only in the carry and zero codes (2 to 7). Code 12 is false even for 1 and 2,
  // because it rests on sign and overflow.
  switch (Cond & 15) {
    case 0: return false;
    case 1: return true;
    case 2: return cf;
    case 3: return !cf;
    case 4: return zf;
    case 5: return !zf;
    case 6: return cf || zf;
    case 7: return !cf && !zf;
    case 8: return false;
    case 9: return true;
    case 10: return false;
    case 11: return true;
    case 12: return false;
    case 13: return true;
    case 14: return zf;
    default: return !zf;
  }
}

String CompToRadixStr(Comp V, uint32_t BitsPerDigit) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (V == 0) return String("0");
  if (BitsPerDigit == 0 || BitsPerDigit > 4) return String();
  // Radix 2 needs the most digits, 64 for a negative value, which just fills the buffer.
  char buf[64];
  int n = 0;
  // Unsigned, so the shift brings in zeros and the loop ends for negative values: -1 in hex gives
  // sixteen F digits.
  uint64_t u = U(V);
  const uint64_t mask = (uint64_t{1} << BitsPerDigit) - 1;
  while (u != 0) {
    buf[n++] = kDigits[u & mask];
    u >>= BitsPerDigit;
  }
  String r;
  while (n > 0) r.push_back(buf[--n]);
  return r;
}

String CompToHexStr(Comp V) { return CompToRadixStr(V, 4); }
String CompToBinStr(Comp V) { return CompToRadixStr(V, 1); }
String CompToOctStr(Comp V) { return CompToRadixStr(V, 3); }

int CompLowestBit(Comp A) { return A == 0 ? -1 : std::countr_zero(U(A)); }
int CompHighestBit(Comp A) { return A == 0 ? -1 : 63 - std::countl_zero(U(A)); }
int CompBitCount(Comp A) { return std::popcount(U(A)); }
// Taken as unsigned, so INT64_MIN, with bit 63 alone set, counts as a power of two.
bool CompIsPowerOf2(Comp A) { return std::has_single_bit(U(A)); }

uint8_t RorByte(uint8_t V, uint32_t N) { return std::rotr(V, static_cast<int>(N % 8)); }
uint8_t RolByte(uint8_t V, uint32_t N) { return std::rotl(V, static_cast<int>(N % 8)); }
uint16_t RorWord(uint16_t V, uint32_t N) { return std::rotr(V, static_cast<int>(N % 16)); }
uint16_t RolWord(uint16_t V, uint32_t N) { return std::rotl(V, static_cast<int>(N % 16)); }
uint32_t RorLong(uint32_t V, uint32_t N) { return std::rotr(V, static_cast<int>(N % 32)); }
uint32_t RolLong(uint32_t V, uint32_t N) { return std::rotl(V, static_cast<int>(N % 32)); }
Comp CompRor(Comp A, uint32_t N) { return S(std::rotr(U(A), static_cast<int>(N % 64))); }
Comp CompRol(Comp A, uint32_t N) { return S(std::rotl(U(A), static_cast<int>(N % 64))); }

void MaskFpuExceptions() {
  static std::fenv_t saved;
  // This clears the exception flags and masks the exceptions but leaves the rounding mode alone,
  // so that is set separately.
  std::feholdexcept(&saved);
  std::fesetround(FE_TONEAREST);
}

}  // namespace qor
