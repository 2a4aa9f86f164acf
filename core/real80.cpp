#include "core/real80.h"

#include <bit>
#include <limits>

namespace qor {

namespace {

constexpr int32_t kBias80 = 16383;
constexpr int32_t kBias64 = 1023;
constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr uint64_t kFraction52 = (uint64_t{1} << 52) - 1;

TReal80 Compose(bool Negative, uint32_t Exponent, uint64_t Significand) {
  TReal80 r;
  for (int i = 0; i < 8; ++i) r.Bytes[i] = static_cast<uint8_t>(Significand >> (8 * i));
  const uint32_t top = (Negative ? 0x8000u : 0u) | (Exponent & 0x7FFFu);
  r.Bytes[8] = static_cast<uint8_t>(top);
  r.Bytes[9] = static_cast<uint8_t>(top >> 8);
  return r;
}

double Signed(bool Negative, double V) { return Negative ? -V : V; }

// M shifted right by Shift (1..64) and rounded to the nearest, ties to even.
uint64_t ShiftRounded(uint64_t M, int32_t Shift) {
  if (Shift >= 64) {
    const uint64_t half = kIntegerBit;
    return Shift == 64 && M > half ? 1 : 0;
  }
  const uint64_t q = M >> Shift;
  const uint64_t rest = M & ((uint64_t{1} << Shift) - 1);
  const uint64_t half = uint64_t{1} << (Shift - 1);
  return rest > half || (rest == half && (q & 1)) ? q + 1 : q;
}

}  // namespace

TReal80 DoubleToReal80(double V) {
  const auto bits = std::bit_cast<uint64_t>(V);
  const bool negative = bits >> 63;
  const auto exponent = static_cast<int32_t>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & kFraction52;
  if (exponent == 0x7FF) return Compose(negative, 0x7FFF, kIntegerBit | (fraction << 11));
  if (exponent != 0) return Compose(negative, static_cast<uint32_t>(exponent - kBias64 + kBias80),
                                    kIntegerBit | (fraction << 11));
  if (fraction == 0) return Compose(negative, 0, 0);
  // A subnormal double: its highest bit becomes the integer bit.
  const int32_t top = 63 - std::countl_zero(fraction);
  return Compose(negative, static_cast<uint32_t>(top - 1074 + kBias80), fraction << (63 - top));
}

double Real80ToDouble(const TReal80& R) {
  uint64_t m = 0;
  for (int i = 7; i >= 0; --i) m = (m << 8) | R.Bytes[i];
  const uint32_t top = R.Bytes[8] | (static_cast<uint32_t>(R.Bytes[9]) << 8);
  const bool negative = top & 0x8000;
  const auto exponent = static_cast<int32_t>(top & 0x7FFF);
  if (exponent == 0x7FFF) return 0.0;
  if (exponent != 0 && !(m & kIntegerBit)) return 0.0;
  // Denormals of this type lie far below the smallest double.
  if (exponent == 0) return Signed(negative, 0.0);
  int32_t e = exponent - kBias80;  // of the integer bit
  if (e > kBias64) return Signed(negative, std::numeric_limits<double>::max());
  if (e >= 1 - kBias64) {
    uint64_t q = ShiftRounded(m, 11);
    if (q >> 53) {
      q >>= 1;
      ++e;
    }
    if (e > kBias64) return Signed(negative, std::numeric_limits<double>::max());
    const uint64_t bits = (uint64_t{negative} << 63) | (static_cast<uint64_t>(e + kBias64) << 52) | (q & kFraction52);
    return std::bit_cast<double>(bits);
  }
  // A subnormal double (a carry into the exponent field makes the
  // smallest normal one, as it should).
  const uint64_t q = ShiftRounded(m, -1011 - e);
  return std::bit_cast<double>((uint64_t{negative} << 63) | q);
}

}  // namespace qor
