// Bit sets of command numbers, and unsigned 32-bit comparisons.
#pragma once

#include <cstdint>

namespace qor {

// One bit per command number 0..65535: command C is bit (C and 31) of the
// 32-bit word C shr 5.
struct TCommandSet {
  uint32_t Bits[2048] = {};
};
static_assert(sizeof(TCommandSet) == 8192);

// Lists of command numbers end with this value.
inline constexpr uint16_t kCmdListEnd = 0xFFFF;

bool CmdSetTest(const TCommandSet& Set, uint16_t Cmd);
// True when the bit was clear (the set changed).
bool CmdSetInclude(TCommandSet& Set, uint16_t Cmd);
// True when the bit was set.
bool CmdSetExclude(TCommandSet& Set, uint16_t Cmd);
// Every number up to the terminating 0xFFFF; true when any bit changed.
bool CmdSetIncludeList(TCommandSet& Set, const uint16_t* List);
bool CmdSetExcludeList(TCommandSet& Set, const uint16_t* List);

inline bool ULess(uint32_t A, uint32_t B) { return A < B; }
inline bool ULessEqual(uint32_t A, uint32_t B) { return A <= B; }
inline bool UEqual(uint32_t A, uint32_t B) { return A == B; }
inline bool UNotEqual(uint32_t A, uint32_t B) { return A != B; }
inline bool UGreaterEqual(uint32_t A, uint32_t B) { return A >= B; }
inline bool UGreater(uint32_t A, uint32_t B) { return A > B; }
// Op 0..5 selects the comparisons above in that order; larger Op acts as 5.
bool UCompare(uint32_t Op, uint32_t A, uint32_t B);

}  // namespace qor
