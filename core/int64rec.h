// Int64Rec: a signed 64-bit integer kept as two 32-bit halves, with the
// arithmetic of sizes and counters. Overflow of a checked product is
// run-time error 215, division by zero run-time error 200.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

struct Int64Rec {
  uint32_t Lo = 0;
  uint32_t Hi = 0;

  static Int64Rec Of(int64_t V) {
    const auto u = static_cast<uint64_t>(V);
    return {static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32)};
  }
  uint64_t AsUnsigned() const { return (static_cast<uint64_t>(Hi) << 32) | Lo; }
  int64_t AsSigned() const { return static_cast<int64_t>(AsUnsigned()); }
  friend bool operator==(const Int64Rec&, const Int64Rec&) = default;
};
static_assert(sizeof(Int64Rec) == 8);

bool Int64NotEqual(const Int64Rec& A, const Int64Rec& B);
Int64Rec Int64Add(const Int64Rec& A, const Int64Rec& B);  // wrapping
Int64Rec Int64Sub(const Int64Rec& A, const Int64Rec& B);  // wrapping
// With Checked a product beyond 64 bits is run-time error 215; without,
// the low 64 bits.
Int64Rec Int64Mul(const Int64Rec& A, const Int64Rec& B, bool Checked);
// Rounded toward zero; B = 0 is run-time error 200. The most negative value
// divided by -1 gives itself.
Int64Rec Int64Div(const Int64Rec& A, const Int64Rec& B);
Int64Rec UInt64Mod(const Int64Rec& A, const Int64Rec& B);
Int64Rec UInt64Div(const Int64Rec& A, const Int64Rec& B);
Int64Rec Int64Shl(const Int64Rec& A, uint32_t N);  // 0 when N >= 64
Int64Rec Int64Or(const Int64Rec& A, const Int64Rec& B);
Int64Rec Int64Neg(const Int64Rec& A);
Int64Rec IntToInt64(int32_t L);
Int64Rec CardToInt64(uint32_t L);

// Decimal text; after every third digit from the right Sep is put in
// front, unless Sep is '?' (no grouping).
String Int64ToStr(const Int64Rec& V, char Sep);
String UInt64ToStr(const Int64Rec& V, char Sep);

}  // namespace qor
