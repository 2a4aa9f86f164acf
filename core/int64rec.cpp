/*
 * Does signed and unsigned 64-bit arithmetic by joining the two halves into one uint64_t,
 * computing there and splitting the result again. Unsigned wrap-around is well defined in C++, so
 * sums, differences and negation need no overflow test. Where the sign matters, in checked
 * products, quotients and decimal text, the work is done on magnitudes and the sign is put back
 * last.
 */
#include "core/int64rec.h"

#include "core/runerror.h"

namespace qor {
namespace {

Int64Rec FromU(uint64_t V) { return {static_cast<uint32_t>(V), static_cast<uint32_t>(V >> 32)}; }

uint64_t Magnitude(const Int64Rec& V) {
  // The most negative value gives 2^63, which fits here but has no positive int64_t.
  const uint64_t u = V.AsUnsigned();
  return V.AsSigned() < 0 ? ~u + 1 : u;
}

String DigitsOf(uint64_t V, char Sep, bool Negative) {
  // Filled from the last digit backwards, then reversed: 1234567 with ',' is stored as 765,432,1.
  // The longest text, 20 digits with 6 separators, stays within 40 characters.
  char buf[40];
  int n = 0;
  int digits = 0;
  while (V != 0) {
    buf[n++] = static_cast<char>('0' + V % 10);
    V /= 10;
    if (++digits % 3 == 0 && Sep != '?') buf[n++] = Sep;
  }
  if (n > 0 && digits % 3 == 0 && Sep != '?') --n;  // no separator at the very front
  if (digits == 0) buf[n++] = '0';
  if (Negative) buf[n++] = '-';
  String r;
  while (n > 0) r.push_back(buf[--n]);
  return r;
}

}  // namespace

bool Int64NotEqual(const Int64Rec& A, const Int64Rec& B) { return !(A == B); }
Int64Rec Int64Add(const Int64Rec& A, const Int64Rec& B) { return FromU(A.AsUnsigned() + B.AsUnsigned()); }
Int64Rec Int64Sub(const Int64Rec& A, const Int64Rec& B) { return FromU(A.AsUnsigned() - B.AsUnsigned()); }

Int64Rec Int64Mul(const Int64Rec& A, const Int64Rec& B, bool Checked) {
  if (!Checked) return FromU(A.AsUnsigned() * B.AsUnsigned());
  const bool negative = (A.AsSigned() < 0) != (B.AsSigned() < 0);
  // Negative products reach one further, down to -2^63.
  const uint64_t limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
  uint64_t m = 0;
  if (__builtin_mul_overflow(Magnitude(A), Magnitude(B), &m) || m > limit) RunError(kReOverflow);
  return FromU(negative ? ~m + 1 : m);
}

Int64Rec Int64Div(const Int64Rec& A, const Int64Rec& B) {
  if (B.AsUnsigned() == 0) RunError(kReDivisionByZero);
  const bool negative = (A.AsSigned() < 0) != (B.AsSigned() < 0);
  const uint64_t q = Magnitude(A) / Magnitude(B);
  return FromU(negative ? ~q + 1 : q);
}

Int64Rec UInt64Mod(const Int64Rec& A, const Int64Rec& B) {
  if (B.AsUnsigned() == 0) RunError(kReDivisionByZero);
  return FromU(A.AsUnsigned() % B.AsUnsigned());
}

Int64Rec UInt64Div(const Int64Rec& A, const Int64Rec& B) {
  if (B.AsUnsigned() == 0) RunError(kReDivisionByZero);
  return FromU(A.AsUnsigned() / B.AsUnsigned());
}

// C++ leaves a shift by 64 or more undefined, hence the test.
Int64Rec Int64Shl(const Int64Rec& A, uint32_t N) { return N >= 64 ? Int64Rec{} : FromU(A.AsUnsigned() << N); }
Int64Rec Int64Or(const Int64Rec& A, const Int64Rec& B) { return FromU(A.AsUnsigned() | B.AsUnsigned()); }
Int64Rec Int64Neg(const Int64Rec& A) { return FromU(~A.AsUnsigned() + 1); }
Int64Rec IntToInt64(int32_t L) { return Int64Rec::Of(L); }
Int64Rec CardToInt64(uint32_t L) { return {L, 0}; }

String Int64ToStr(const Int64Rec& V, char Sep) { return DigitsOf(Magnitude(V), Sep, V.AsSigned() < 0); }
String UInt64ToStr(const Int64Rec& V, char Sep) { return DigitsOf(V.AsUnsigned(), Sep, false); }

}  // namespace qor
