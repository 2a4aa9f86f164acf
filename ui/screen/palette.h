// Colours: view palettes, the layout of the application palette, its
// default attributes, and the window and dialog palettes that lead into it.
//
// A view draws with colour numbers. Each view's palette maps a number to a
// number of its owner's palette, up to the application, whose main palette
// holds the screen attributes (MapColor, ui/views/views.h). A word palette may
// answer numbers above 255: they are the entries (number - 256) of the
// extended palette, for colours the 253 main entries do not cover.
//
// The application palette exists in three kinds (PaletteKind: 0 colour,
// 1 black and white, 2 monochrome), each a main palette of 253 attributes
// and an extended palette of 62. The ranges below are every part of the
// main palette that some view leads into; a range used by more than one
// kind of view says so. docs/architecture.md describes the scheme.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// A view's palette as GetPalette answers it, pointing at data that
// outlives it: none (colour numbers pass to the owner unchanged), a byte
// palette (entry i, 1-based, is byte i) or a word palette (16-bit entries).
class TPalette {
 public:
  constexpr TPalette() = default;
  constexpr TPalette(std::string_view Bytes) : Bytes_(Bytes.data()), Count_(Count(Bytes.size())) {}  // NOLINT
  template <std::size_t N>
  TPalette(const ShortStr<N>& S) : TPalette(S.view()) {}  // NOLINT
  template <std::size_t N>
  constexpr TPalette(const std::array<uint16_t, N>& Words) : Words_(Words.data()), Count_(Count(N)) {}  // NOLINT

  constexpr bool IsNil() const { return !Bytes_ && !Words_; }
  constexpr bool IsWords() const { return Words_ != nullptr; }
  constexpr uint16_t Size() const { return Count_; }
  // Entry I (1 .. Size()); 0 outside.
  constexpr uint16_t Entry(uint32_t I) const {
    if (I < 1 || I > Count_) return 0;
    return Words_ ? Words_[I - 1] : static_cast<uint8_t>(Bytes_[I - 1]);
  }

 private:
  static constexpr uint16_t Count(std::size_t N) { return static_cast<uint16_t>(N > 0xFFFF ? 0xFFFF : N); }
  const char* Bytes_ = nullptr;
  const uint16_t* Words_ = nullptr;
  uint16_t Count_ = 0;
};

inline constexpr std::size_t kMainPaletteSize = 253;
inline constexpr std::size_t kExtPaletteSize = 62;
// A colour number above this one addresses the extended palette.
inline constexpr uint16_t kExtPaletteBase = 256;

enum : uint8_t { pkColor = 0, pkBlackWhite = 1, pkMonochrome = 2 };

// Entries of the main palette (1-based). Where a range is one view's, its
// entries are in the order of that view's palette.
enum : uint8_t {
  apBackground = 1,       // the desktop background
  apMenu = 2,             // 2-7 menu bar, menu boxes and status line: normal, disabled, hot letter,
                          //     selected, selected disabled, selected hot letter; also the sky saver's stars
  apWindow0 = 8,          // 8-15 window palette 0: frame passive, active, icons, scroll bar page and arrows,
                          //     scroller normal and selected, reserved; help marks use 7-21
  apWindow1 = 16,         // 16-23 window palette 1, the icon line
  apWindow2 = 24,         // 24-31 window palette 2, the trash can; 25-29 the disk editor's bytes; 30-32 the clock hands
  apDialog = 32,          // 32-93 the gray dialog palette (entry i of a dialog is 31 + i); status boxes use 32-87;
                          //     the word dictionary, character table, calendar and message viewer lead into parts of it
  apPanelInfo = 94,       // 94-103 the file panels' information rows: text, selection, highlight, packed sizes,
                          //     counts, free space, its highlight, attribute marks, marks of the filter, the mask
  apPanelDrives = 104,    // 104-111 the panels' drive line: diskettes, brackets, the current drive, disks,
                          //     network drives, CD-ROMs, the list and memory drives, the others
  apEditorWindow = 64,    // 64-78 the editor and sheet windows' first 15 entries (inside the dialog range);
                          //     the mouse rulers 64 and 66
  apViewerWindow = 112,   // 112-125 viewer, hex viewer and message viewer windows
  apHelpWindow = 139,     // 139-146 help and hypertext windows: frame 139-143, text 144-146
  apDiskEditor = 147,     // 147-162 the disk editor window
  apHelpMarks = 163,      // 163 help text marked 0xFFFF
  apEditorExtra = 164,    // 164 editor window entry 16
  apTableWindow = 166,    // 166-171 the table viewer window
  apGroupSample = 172,    // 172-173 the highlight-group sample: "..", ordinary entries
  apToolFrames = 178,     // 178-179 character table, word dictionary and message viewer extras
  apEditorText = 182,     // 182-185, 189-191, 197-198, 216-222 editor window entries 17-32
  apViewerText = 199,     // 199-215 the viewers' text colours
  apCommandLine = 228,    // 228-231 the command line
  apToolExtra = 232,      // 232-236 character table and word dictionary
  apCalendar = 237,       // 237-242 the calendar window (its entry 7 asks for 255, beyond the palette)
  apToolCells = 243,      // 243-253 character table and word dictionary cells
};

// Entries of the extended palette (1-based; colour number kExtPaletteBase + entry).
enum : uint8_t {
  epReserved = 1,          // 1-8 the extended palette's first entries
  epDialog2 = 9,           // 9-17 dialog palette 2's own frame, scroll bar, static text and label colours
  epDialog1 = 18,          // 18-26 dialog palette 1's (error boxes)
  epPanel = 27,            // 27-45 the file panel's own colours (its palette's 19 entries)
  epPanelHeader = 46,      // 46-47 the panel's directory header: selected, not selected
  epPanelAges = 48,        // 48-53 the age column's classes 2-7 (classes 0 and 1 are panel entries 18, 19)
};

// The window palettes 0, 1 and 2 (TWindow's Palette field) and the three
// dialog palettes: gray (Palette 3 and any other value), 2 and 1. Dialog
// palettes 2 and 1 are the gray one with their first nine entries taken
// from the extended palette.
extern const std::array<std::string_view, 3> WindowPalettes;
inline constexpr std::size_t kDialogPaletteSize = 62;
extern const std::string_view GrayDialogPalette;
extern const std::array<uint16_t, kDialogPaletteSize> DialogPalette2;
extern const std::array<uint16_t, kDialogPaletteSize> DialogPalette1;

// The built-in palette sets of each kind.
const String& DefaultMainPalette(uint8_t Kind);
const std::string& DefaultExtPalette(uint8_t Kind);

// The palette sets in use and the kind (pkColor ...): state of the
// framework, put back by ResetFramework.
struct TPaletteSets {
  TPaletteSets();
  uint8_t Kind = 0;
  String Main[3];
  std::string Ext[3];
};
extern TPaletteSets PaletteSets;

// The sets in use of a kind (any other kind: colour).
String& MainPalette(uint8_t Kind);
std::string& ExtPalette(uint8_t Kind);
// The application palette of the present kind: its main and extended part.
const String& AppPalette();
const std::string& AppExtPalette();

}  // namespace qor
