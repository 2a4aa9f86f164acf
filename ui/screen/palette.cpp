#include "ui/screen/palette.h"

#include <initializer_list>

namespace qor {

namespace {

struct Fill {
  uint8_t First;
  std::initializer_list<uint8_t> Attrs;
};

// The colour scheme, range by range; entries not listed are 0x07.
const Fill kColorMain[] = {
    {apBackground, {0x0A}},
    {apMenu, {0x70, 0x78, 0x71, 0x30, 0x38, 0x31}},
    {apWindow0, {0x07, 0x0F, 0x0A, 0x03, 0x0B, 0x07, 0x70, 0x0E}},
    {apWindow1, {0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E}},
    {apWindow2, {0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x7F, 0x7E}},
    // The gray dialog: frame passive, active, icons; scroll bar page and
    // arrows; static text; label normal, highlighted, hot letter; button
    // normal, default, selected, disabled, hot letter, shadow; cluster
    // normal, selected, hot letter; input line normal, selected, arrows;
    // history arrow and sides; history scroll bar page and arrows; list
    // normal, focused, selected, divider; information pane; cluster
    // disabled; reserved; button default and selected hot letters; two
    // reserved; closed drop-down list normal, focused, arrow; framed
    // history button; control frame passive, active; framed button normal,
    // default, selected, disabled, three hot letters, frame; drop-down
    // check boxes (six); the alternative menu colours (six).
    {apDialog, {0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x70, 0x7F, 0x7E, 0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70,
                0x30, 0x3F, 0x3E, 0x1F, 0x2F, 0x1A, 0x20, 0x72, 0x31, 0x31, 0x30, 0x2F, 0x3E, 0x31, 0x13,
                0x38, 0x70, 0x2E, 0x2E, 0x70, 0x7F, 0x1F, 0x2F, 0x1A, 0x1A, 0x78, 0x7F, 0x70, 0x7B, 0x7F,
                0x78, 0x7E, 0x7E, 0x7E, 0x78, 0x30, 0x3F, 0x3E, 0x3E, 0x38, 0x1F, 0x30, 0x38, 0x3E, 0x0F,
                0x08, 0x0E}},
    // The panels' information rows and drive line.
    {apPanelInfo, {0x1B, 0x1E, 0x1F, 0x1B, 0x1B, 0x1B, 0x1E, 0x13, 0x1E, 0x1E}},
    {apPanelDrives, {0x13, 0x17, 0x30, 0x1B, 0x1D, 0x1A, 0x1E, 0x17}},
    {apViewerWindow, {0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x17, 0x1E, 0x1B, 0x30, 0x3E, 0x1A, 0x70}},
    {apHelpWindow, {0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E}},
    {apDiskEditor, {0x17, 0x1F, 0x1A, 0x31, 0x31, 0x17, 0x1E, 0x1B, 0x71, 0x1F, 0x3E, 0x4F, 0x1A, 0x70, 0x2F, 0x1C}},
    {apHelpMarks, {0x3F, 0x1E}},
    {apTableWindow, {0x17, 0x1F, 0x1A, 0x1E, 0x30, 0x3E}},
    {apGroupSample, {0x1F, 0x1B}},
    {apToolFrames, {0x70, 0x7E}},
    {apEditorText, {0x1E, 0x1B, 0x1A, 0x1D}},
    {189, {0x1C, 0x4F, 0x2F}},
    {197, {0x1F, 0x30}},
    {apViewerText, {0x1B, 0x30, 0x1E, 0x1F, 0x1A, 0x1D, 0x1C, 0x71, 0x4F, 0x3F, 0x2F, 0x13, 0x1B, 0x1E, 0x1A, 0x1D, 0x1C}},
    {216, {0x1E, 0x1B, 0x1A, 0x1D, 0x1C, 0x1F, 0x70}},
    {apCommandLine, {0x07, 0x0F, 0x70, 0x0E}},
    {apToolExtra, {0x70, 0x7F, 0x7E, 0x71, 0x30}},
    {apCalendar, {0x3F, 0x70, 0x30, 0x4F, 0x1F, 0x3E}},
    {apToolCells, {0x17, 0x1F, 0x71, 0x1E, 0x30, 0x3F, 0x1A, 0x1B, 0x70, 0x7F, 0x2F}},
};

// Dialog palettes 2 and 1 begin with their own nine colours.
const Fill kColorExt[] = {
    {epReserved, {0x08, 0x0B, 0x0E, 0x0D, 0x0C, 0x0A, 0x0F, 0x31}},
    {epDialog2, {0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1F, 0x17, 0x1F, 0x1E}},
    {epDialog1, {0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x30, 0x3F, 0x3E}},
    // The file panel: text, dividers, selected, cursor, cursor on a
    // selected entry, column names, the cursor of a passive panel, eleven
    // more (the last two the newest ages); its header; the older ages.
    {epPanel, {0x1B, 0x1B, 0x1E, 0x30, 0x3E, 0x1E, 0x17, 0x1F, 0x1A, 0x1D, 0x1C, 0x13, 0x1B, 0x1E, 0x1F, 0x1A,
               0x17, 0x1C, 0x1F}},
    {epPanelHeader, {0x30, 0x1B}},
    {epPanelAges, {0x1E, 0x1A, 0x1B, 0x13, 0x17, 0x18}},
};

// The other kinds start with their own first bytes; the rest follows the
// colour scheme through a rule of their own.
constexpr uint8_t kBlackWhiteMainStart[] = {0x70, 0x70, 0x78, 0x7F, 0x07, 0x07, 0x0F, 0x07};
constexpr uint8_t kMonoMainStart[] = {0x70, 0x07, 0x07, 0x0F, 0x70, 0x70, 0x70, 0x07};
constexpr uint8_t kBlackWhiteExtStart[] = {0x08, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x08};
constexpr uint8_t kMonoExtStart[] = {0x08, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x01};

// Gray backgrounds stay gray, every other one becomes black; foregrounds
// become black, dark gray or white on gray, gray or white on black.
uint8_t ToBlackWhite(uint8_t A) {
  const uint8_t fg = A & 0x0F, bg = (A >> 4) & 0x07;
  if (bg == 7) return static_cast<uint8_t>(0x70 | (fg == 0 || fg == 8 ? fg : 0x0F));
  return fg == 0 || fg == 7 || fg == 8 ? 0x07 : 0x0F;
}

// Coloured backgrounds (selections) become inverse, the rest normal or
// bright text.
uint8_t ToMono(uint8_t A) {
  const uint8_t fg = A & 0x0F, bg = (A >> 4) & 0x07;
  if (bg != 0 && bg != 7) return 0x70;
  return fg == 0 || fg == 7 || fg == 8 ? 0x07 : 0x0F;
}

template <std::size_t N>
std::string Build(const Fill (&Fills)[N], std::size_t Size) {
  std::string p(Size, '\x07');
  for (const Fill& f : Fills) {
    std::size_t i = f.First - 1u;
    for (uint8_t a : f.Attrs) p[i++] = static_cast<char>(a);
  }
  return p;
}

template <std::size_t N>
std::string Derive(const std::string& Color, uint8_t (*Rule)(uint8_t), const uint8_t (&Start)[N]) {
  std::string p = Color;
  for (char& c : p) c = static_cast<char>(Rule(static_cast<uint8_t>(c)));
  for (std::size_t i = 0; i < N; ++i) p[i] = static_cast<char>(Start[i]);
  return p;
}

struct Defaults {
  String Main[3];
  std::string Ext[3];
  Defaults() {
    const std::string main = Build(kColorMain, kMainPaletteSize);
    const std::string ext = Build(kColorExt, kExtPaletteSize);
    Main[pkColor] = main;
    Main[pkBlackWhite] = Derive(main, ToBlackWhite, kBlackWhiteMainStart);
    Main[pkMonochrome] = Derive(main, ToMono, kMonoMainStart);
    Ext[pkColor] = ext;
    Ext[pkBlackWhite] = Derive(ext, ToBlackWhite, kBlackWhiteExtStart);
    Ext[pkMonochrome] = Derive(ext, ToMono, kMonoExtStart);
  }
};

const Defaults& TheDefaults() {
  static const Defaults d;
  return d;
}

uint8_t KindIndex(uint8_t Kind) { return Kind <= pkMonochrome ? Kind : uint8_t{pkColor}; }

constexpr std::array<uint16_t, kDialogPaletteSize> DialogWords(uint8_t ExtFirst) {
  std::array<uint16_t, kDialogPaletteSize> w{};
  for (std::size_t i = 0; i < w.size(); ++i)
    w[i] = static_cast<uint16_t>(i < 9 ? kExtPaletteBase + ExtFirst + i : std::size_t{apDialog} + i);
  return w;
}

constexpr char kGrayDialog[] = {
    32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
    53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73,
    74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93};
static_assert(sizeof kGrayDialog == kDialogPaletteSize);

}  // namespace

const std::array<std::string_view, 3> WindowPalettes = {
    std::string_view("\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 8),
    std::string_view("\x10\x11\x12\x13\x14\x15\x16\x17", 8),
    std::string_view("\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F", 8),
};
const std::string_view GrayDialogPalette(kGrayDialog, sizeof kGrayDialog);
const std::array<uint16_t, kDialogPaletteSize> DialogPalette2 = DialogWords(epDialog2);
const std::array<uint16_t, kDialogPaletteSize> DialogPalette1 = DialogWords(epDialog1);

const String& DefaultMainPalette(uint8_t Kind) { return TheDefaults().Main[KindIndex(Kind)]; }
const std::string& DefaultExtPalette(uint8_t Kind) { return TheDefaults().Ext[KindIndex(Kind)]; }

TPaletteSets::TPaletteSets() {
  for (uint8_t k = 0; k < 3; ++k) {
    Main[k] = DefaultMainPalette(k);
    Ext[k] = DefaultExtPalette(k);
  }
}

TPaletteSets PaletteSets;

String& MainPalette(uint8_t Kind) { return PaletteSets.Main[KindIndex(Kind)]; }
std::string& ExtPalette(uint8_t Kind) { return PaletteSets.Ext[KindIndex(Kind)]; }
const String& AppPalette() { return MainPalette(PaletteSets.Kind); }
const std::string& AppExtPalette() { return ExtPalette(PaletteSets.Kind); }

}  // namespace qor
