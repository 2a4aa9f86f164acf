// Palette files: a whole colour scheme saved and loaded again (the load
// command, the /P switch at start-up), and the colour dialogs' state that
// lasts the whole run.
//
// The file, in order: the main palette (a length byte, then the
// attributes), the colour dialog's position (a length byte L, 0 for none,
// then L bytes: the current group, the number of groups, the current item
// of each group), "VGAP" and the 16 register colours (48 bytes, planar),
// "BLNK" and the blink setting (1 byte), "UUUU" and the extended palette (a
// 32-bit length, then the bytes). A reader stops where a tag differs or
// the file ends, keeping what it read so far.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// The colour dialogs' state, put back by ResetFramework.
struct TColourState {
  // The colour dialog's remembered position: the current group, the
  // number of groups N, then N item numbers; empty before the first.
  std::string ColorIndexes;
  // The colour the screen palette dialog focused last; it starts there.
  uint8_t LastScreenColor = 0;
  // Set while a channel's validator moves its bar, so that the dialog
  // leaves the line being typed in alone.
  uint8_t ValidatorSyncing = 0;
};
extern TColourState ColourState;

// The most groups whose position the file can hold (its length byte).
inline constexpr std::size_t kMaxIndexedGroups = 253;

// Loads what the file holds into the palette sets of the present kind,
// the dialog's position, the register colours and the blink setting; the
// configuration is saved afterwards, also when the file cannot be opened,
// and the application redrawn when the main palette was read.
void LoadPaletteFile(std::string_view Name);
// Writes the present kind's palettes and the rest; an existing file is
// replaced only once the whole new one is on the disk. A failure is shown
// (language text 14 with the name) and answers false.
bool SavePaletteFile(std::string_view Name);

}  // namespace qor
