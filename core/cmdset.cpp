/*
 * Keeps sets of command numbers as bit arrays and picks an unsigned comparison by number.
 */
#include "core/cmdset.h"

namespace qor {

bool CmdSetTest(const TCommandSet& Set, uint16_t Cmd) {
  // Command 37 is bit 5 of word 1. A 16-bit Cmd gives word 2047 at most, so the index stays inside
  // Bits.
  return (Set.Bits[Cmd >> 5] >> (Cmd & 31)) & 1u;
}

bool CmdSetInclude(TCommandSet& Set, uint16_t Cmd) {
  const uint32_t mask = 1u << (Cmd & 31);
  uint32_t& w = Set.Bits[Cmd >> 5];
  const bool changed = (w & mask) == 0;
  w |= mask;
  return changed;
}

bool CmdSetExclude(TCommandSet& Set, uint16_t Cmd) {
  const uint32_t mask = 1u << (Cmd & 31);
  uint32_t& w = Set.Bits[Cmd >> 5];
  const bool changed = (w & mask) != 0;
  w &= ~mask;
  return changed;
}

bool CmdSetIncludeList(TCommandSet& Set, const uint16_t* List) {
  bool changed = false;
  // The call stands on the right of |=, which does not short-circuit, so entries after the first
  // change are still applied.
  for (; *List != kCmdListEnd; ++List) changed |= CmdSetInclude(Set, *List);
  return changed;
}

bool CmdSetExcludeList(TCommandSet& Set, const uint16_t* List) {
  bool changed = false;
  for (; *List != kCmdListEnd; ++List) changed |= CmdSetExclude(Set, *List);
  return changed;
}

bool UCompare(uint32_t Op, uint32_t A, uint32_t B) {
  switch (Op) {
    case 0: return ULess(A, B);
    case 1: return ULessEqual(A, B);
    case 2: return UEqual(A, B);
    case 3: return UNotEqual(A, B);
    case 4: return UGreaterEqual(A, B);
    default: return UGreater(A, B);
  }
}

}  // namespace qor
