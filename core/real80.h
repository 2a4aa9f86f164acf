// The 10-byte extended real that records and streams hold (little-endian:
// 64-bit significand with an explicit integer bit, then the sign and a
// 15-bit exponent biased by 16383), converted to and from double on its bit
// fields. No processor's long double is assumed to be this type.
//
// Every double encodes exactly. Decoding rounds to the nearest double, ties
// to even (down to a subnormal double or 0 for the smallest values); a value
// above the double range gives the largest double of its sign; NaNs,
// infinities and invalid encodings (integer bit clear under a non-zero
// exponent) read as 0.0.
#pragma once

#include <cstdint>

namespace qor {

#pragma pack(push, 1)
struct TReal80 {
  uint8_t Bytes[10] = {};
};
#pragma pack(pop)
static_assert(sizeof(TReal80) == 10);

TReal80 DoubleToReal80(double V);
double Real80ToDouble(const TReal80& R);

}  // namespace qor
