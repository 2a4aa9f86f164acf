/*
 * Answers and changes which commands are enabled, all in the shared Framework.CommandSet. The bulk
 * operations differ just in the function they hand to ChangeLow, which rewrites the low 256 bits
 * byte by byte. CommandAvailable puts the configuration's gates in front of the plain test.
 */
#include "ui/views/commands.h"

#include <algorithm>
#include <cstring>

#include "ui/screen/drivers.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

// kCmdListEnd closes the list, so new entries go before it.
constexpr uint16_t kInitiallyDisabled[] = {3239, 11031, 11032, 3034, 3033, 12183, 3035, 3036, 19015, 3049,
                                           3055, 3056, 173, 3075, 19028, 209, 3016, 3057, 3013, kCmdListEnd};
constexpr uint8_t kInitiallyOffLow[] = {4, 5, 6, 7, 8, 46, 47};

constexpr uint32_t kGames[] = {17056, 62008, 3043, 3077, 11499, 11601, 19031, 17116, 17071, 17069, 3081, 3063};
constexpr uint32_t kScreenshots[] = {3085, 3084};

// Commands 0-255 are the first 256 bits of the set, in the same order.
uint8_t LowByte(const TCommandSet& Set, int I) { return static_cast<uint8_t>(Set.Bits[I / 4] >> (8 * (I % 4))); }

void SetLowByte(TCommandSet& Set, int I, uint8_t B) {
  // Command 46 is bit 6 of byte 5, which lies in word 1 at shift 8, so it is bit 14 of that word.
  uint32_t& w = Set.Bits[I / 4];
  const int shift = 8 * (I % 4);
  w = (w & ~(0xFFu << shift)) | (uint32_t{B} << shift);
}

// Applies Op to every byte of commands 0-255; marks the set changed when
// any byte changed.
template <class Op>
void ChangeLow(Op&& F) {
  for (int i = 0; i < 32; ++i) {
    const uint8_t old = LowByte(Framework.CommandSet, i);
    const uint8_t now = F(i, old);
    // Enabling what is already enabled changes no byte and so does not raise the flag.
    if (now != old) {
      SetLowByte(Framework.CommandSet, i, now);
      Framework.CommandSetChanged = true;
    }
  }
}

}  // namespace

void InitCommandSet(TCommandSet& Set) {
  // All bits are set first, since the two exclusion lists then clear theirs.
  std::fill(std::begin(Set.Bits), std::end(Set.Bits), 0xFFFFFFFFu);
  for (uint8_t c : kInitiallyOffLow) CmdSetExclude(Set, c);
  CmdSetExcludeList(Set, kInitiallyDisabled);
}

bool CommandEnabled(uint32_t Command) {
  // The range test must come before the cast, which would turn 65546 into command 10.
  return Command > 0xFFFF || CmdSetTest(Framework.CommandSet, static_cast<uint16_t>(Command));
}

void EnableCommands(const TCommandBits& Commands) {
  // Bits are added: 0x0F with 0x30 gives 0x3F.
  ChangeLow([&](int I, uint8_t B) { return static_cast<uint8_t>(B | Commands.Bits[I]); });
}

void DisableCommands(const TCommandBits& Commands) {
  // Bits are taken away: 0x3F without 0x30 gives 0x0F.
  ChangeLow([&](int I, uint8_t B) { return static_cast<uint8_t>(B & ~Commands.Bits[I]); });
}

void GetCommands(TCommandBits& Commands) {
  for (int i = 0; i < 32; ++i) Commands.Bits[i] = LowByte(Framework.CommandSet, i);
}

void SetCommands(const TCommandBits& Commands) {
  // The old byte is ignored, so all 256 commands take the state given.
  ChangeLow([&](int I, uint8_t) { return Commands.Bits[I]; });
}

bool CommandAvailable(uint32_t Command) {
  const uint32_t advanced = DriverSettings.SystemAdvanced;
  // A gate can only refuse. With its bit set, the command still has to be enabled in the set.
  if (!(advanced & 0x10) && std::find(std::begin(kGames), std::end(kGames), Command) != std::end(kGames))
    return false;
  if (!(advanced & 0x100) && std::find(std::begin(kScreenshots), std::end(kScreenshots), Command) != std::end(kScreenshots))
    return false;
  return CommandEnabled(Command);
}

}  // namespace qor
