/*
 * Edits the 16 text colours directly in the screen's registers, so that a change is seen at once.
 * The colour list decides which colour is edited; a moved channel bar goes through ChannelChanged
 * into its register, and the set buttons replace all 16 colours together. UpdateChannels works the
 * other way and brings the controls in line with the registers. VgaPalette stays untouched
 * meanwhile: EditScreenPalette either takes the registers into it or, on cancel, puts them back
 * from it. ColourState carries the last colour and the flag that keeps typing and bar movements
 * from chasing each other.
 */
#include "ui/colours/screenpalette.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/collect.h"
#include "core/numfmt.h"
#include "ui/colours/colorviews.h"
#include "ui/colours/palettefiles.h"
#include "ui/controls/buttons.h"
#include "ui/controls/inputline.h"
#include "ui/keys/keyconv.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"

namespace qor {

namespace {

// Language texts of the dialog.
enum : int32_t {
  kOkText = 77,
  kCancelText = 83,
  kHelpText = 84,
  kSetAText = 786,
  kGreyText = 787,
  kTitleText = 794,
  kColorsLabelText = 795,
  kColorNumberText = 796,  // 797-799 the red, green and blue channels
  kGreyLevelText = 800,
  kStandardText = 801,
  kFirstColorName = 802,  // 802-817 the names of the colours 0-15
};
constexpr uint32_t kHelpCommand = 9;

// The three sets of the buttons, planar.
constexpr TScreenPalette kSetA = {
    0x00, 0x00, 0x00, 0x00, 0x14, 0x14, 0x14, 0x14, 0x0C, 0x04, 0x07, 0x06, 0x20, 0x22, 0x2A, 0x1E,
    0x00, 0x00, 0x14, 0x16, 0x00, 0x00, 0x03, 0x14, 0x0C, 0x04, 0x20, 0x20, 0x03, 0x08, 0x2A, 0x1E,
    0x00, 0x14, 0x00, 0x16, 0x00, 0x14, 0x00, 0x14, 0x0C, 0x1C, 0x07, 0x20, 0x03, 0x22, 0x02, 0x1E};
constexpr TScreenPalette kSetB = {
    0x00, 0x17, 0x20, 0x00, 0x25, 0x2A, 0x23, 0x2A, 0x15, 0x00, 0x24, 0x14, 0x3F, 0x3F, 0x3F, 0x3F,
    0x00, 0x00, 0x24, 0x1D, 0x00, 0x00, 0x15, 0x1F, 0x0C, 0x1F, 0x29, 0x26, 0x02, 0x05, 0x2F, 0x22,
    0x00, 0x2A, 0x00, 0x2A, 0x19, 0x1C, 0x00, 0x2A, 0x15, 0x29, 0x15, 0x3F, 0x15, 0x3F, 0x15, 0x3F};
constexpr TScreenPalette kSetC = {
    0x09, 0x1E, 0x3F, 0x11, 0x3C, 0x33, 0x06, 0x3F, 0x3F, 0x35, 0x17, 0x37, 0x35, 0x27, 0x23, 0x04,
    0x1B, 0x25, 0x0F, 0x2D, 0x00, 0x23, 0x3F, 0x37, 0x35, 0x19, 0x06, 0x32, 0x2B, 0x28, 0x3A, 0x08,
    0x0D, 0x07, 0x0B, 0x27, 0x23, 0x00, 0x07, 0x38, 0x00, 0x05, 0x2A, 0x20, 0x36, 0x3C, 0x15, 0x15};

// The schemes as written down: plain names and colours as 0xRRGGBB with 8 bits a channel.
// ColorPreset gives them out with centred names, and PresetPalette converts the colours for the
// registers.
struct RawPreset {
  const char* Name;
  uint32_t Colors[16];
};

// Black, blue, green, cyan, red, magenta, brown, light grey, dark grey and
// the bright ones, as each scheme shows them.
constexpr RawPreset kPresets[kPresetCount] = {
    {"Vintage", {0x1E2021, 0x512450, 0x605222, 0x47559D, 0x8C2F2A, 0x7B4F8A, 0xA0702A, 0xC8BFA8, 0x4A4A45, 0x6F7FC0,
                 0x8AA05A, 0x7FB0B0, 0xD0604A, 0xB07AB8, 0xE8C870, 0xF4EEDC}},
    {"Saffron", {0x1A1400, 0x2F4FA8, 0x5E8C1F, 0x2F8C84, 0xB0401A, 0x9A3C7A, 0xC08A10, 0xD8CCA0, 0x4D4530, 0x5A7AE0,
                 0x8CC040, 0x5CC8C0, 0xF06A30, 0xD070B0, 0xFFD040, 0xFFF4D0}},
    {"Fjord", {0x1C2230, 0x3D5A8C, 0x5F8A6A, 0x4E8FA0, 0xA04A4A, 0x8A6A9A, 0xB08A50, 0xC8CCD4, 0x4A5468, 0x7A9CD0,
               0x9CC49A, 0x8CC8D8, 0xD88080, 0xB89CC8, 0xE8D098, 0xECEFF4}},
    {"Mocha", {0x201812, 0x4A3A6A, 0x5A6A32, 0x4A7070, 0x8A3A2A, 0x7A4A6A, 0x9A6A3A, 0xC8B8A0, 0x504238, 0x7A6AA8,
               0x8AA060, 0x7AA8A0, 0xC8705A, 0xA8789A, 0xD8B070, 0xF0E4D0}},
    {"Forest", {0x0E1A10, 0x2A4A7A, 0x2E6A30, 0x2A6A60, 0x7A3020, 0x6A3A5A, 0x7A6020, 0xA8B898, 0x3A4A3A, 0x4A7AB0,
                0x5AAA50, 0x50A898, 0xB85A40, 0x9A6A90, 0xC8C060, 0xE0ECD8}},
    {"Ocean", {0x081828, 0x1A4A9A, 0x1A7A6A, 0x1A8AAA, 0x9A3A4A, 0x6A4A9A, 0x8A7A3A, 0xA8C0D0, 0x2A4A60, 0x3A8AE0,
               0x4AC0A0, 0x4AD0E0, 0xE06070, 0xA080E0, 0xE0D080, 0xE8F4FF}},
    {"Sunset", {0x201018, 0x4A2A7A, 0x6A7A2A, 0x3A6A7A, 0xC0402A, 0xA03A6A, 0xD08020, 0xE0C8B0, 0x5A3A48, 0x8A5AC0,
                0xA0B050, 0x6AA8B8, 0xFF6A40, 0xE070A0, 0xFFC050, 0xFFF0E0}},
    {"Greys", {0x000000, 0x242424, 0x3C3C3C, 0x505050, 0x646464, 0x787878, 0x8C8C8C, 0xB4B4B4, 0x5A5A5A, 0x7C7C7C,
               0x969696, 0xAAAAAA, 0xC0C0C0, 0xD2D2D2, 0xE6E6E6, 0xFFFFFF}},
    {"Retro", {0x000800, 0x004010, 0x006018, 0x008020, 0x00A028, 0x00B830, 0x10C838, 0x30D848, 0x004008, 0x107020,
               0x20A030, 0x30C840, 0x40E050, 0x60F070, 0x90FF90, 0xC0FFC0}},
    {"Pastel", {0x302C34, 0x8090C8, 0x90C090, 0x88C0C0, 0xD08888, 0xC098C8, 0xC8B080, 0xE0DCE4, 0x6C6870, 0xA8B8F0,
                0xB8E8B0, 0xB0E8E8, 0xF8B0B0, 0xE8B8F0, 0xF0E8A8, 0xFFFCFF}},
    {"Neon", {0x0A0A12, 0x2040FF, 0x20FF40, 0x20E0FF, 0xFF2040, 0xE020FF, 0xFFA020, 0xC8C8D8, 0x3A3A50, 0x6080FF,
              0x70FF90, 0x70F0FF, 0xFF7090, 0xF070FF, 0xFFF040, 0xFFFFFF}},
    {"Autumn", {0x1C120C, 0x3A4A7A, 0x6A6A20, 0x4A6A5A, 0x9A2A10, 0x7A2A4A, 0xB0601A, 0xC8B090, 0x4A3828, 0x6A7AB0,
                0xA0A040, 0x7AA090, 0xD85A30, 0xB0608A, 0xE8A040, 0xF8E8D0}},
    {"Slate", {0x181C20, 0x3A4A6A, 0x4A5A4A, 0x4A6068, 0x6A4A4A, 0x5A4A62, 0x6A604A, 0xA0A8B0, 0x40484F, 0x6A80A8,
               0x7A947A, 0x7AA0A8, 0xA87A7A, 0x98809C, 0xB0A880, 0xE0E4E8}},
    {"Desert", {0x2A2018, 0x4A5A8A, 0x7A7A3A, 0x5A8A80, 0xA0502A, 0x8A5A6A, 0xC08A4A, 0xE0D0B0, 0x6A5A48, 0x7A8AC0,
                0xB0B060, 0x8AC0B0, 0xE0805A, 0xC08AA0, 0xF0C878, 0xFFF4E0}},
    {"Berry", {0x1A0A14, 0x3A2A8A, 0x4A6A3A, 0x3A6A80, 0x9A1A3A, 0x8A1A6A, 0xA04A3A, 0xC8A8C0, 0x4A2A40, 0x6A5AC8,
               0x7AA060, 0x6AA0C0, 0xE04A6A, 0xD04AA0, 0xE0905A, 0xF8E8F0}},
    {"Arctic", {0x0C1418, 0x2A5A9A, 0x4A8A8A, 0x5AA8C8, 0x8A4A5A, 0x7A6A9A, 0x8A8A7A, 0xC8D8E0, 0x3A4A58, 0x5A98E0,
                0x80C8C0, 0x98E0F8, 0xC88098, 0xB0A0D8, 0xD8E0C8, 0xFFFFFF}},
    {"Coffee", {0x140E0A, 0x3A3050, 0x4A4A2A, 0x3A5050, 0x6A2A1A, 0x5A3040, 0x7A4A2A, 0xB09A80, 0x3E3228, 0x5A5080,
                0x7A7A4A, 0x6A8A88, 0xA0583A, 0x8A5A70, 0xC89A5A, 0xE8DCC8}},
    {"Amber", {0x0A0600, 0x402800, 0x603C00, 0x805000, 0xA06400, 0xB87400, 0xD08400, 0xE09A20, 0x302000, 0x704800,
               0x906000, 0xB07800, 0xD09000, 0xE8A800, 0xFFC000, 0xFFE080}},
    {"Jungle", {0x0A1408, 0x1A4A5A, 0x2A7A1A, 0x1A7A5A, 0x8A3A1A, 0x6A2A5A, 0x8A6A0A, 0xB0C090, 0x2A3A20, 0x3A8A9A,
                0x5AC03A, 0x4AB08A, 0xD0602A, 0xA05A8A, 0xD8C030, 0xE8F8D8}},
    {"Mint", {0x101C18, 0x3A6A9A, 0x3A9A6A, 0x3AA0A0, 0xA05A5A, 0x8A6AA0, 0xA0904A, 0xC8E8DC, 0x3A5A50, 0x6AA0D8,
              0x70D8A0, 0x70E0D8, 0xE08A8A, 0xC0A0E0, 0xE0E09A, 0xF4FFFA}},
};

// A name of fewer than 7 characters between blanks, the odd one right.
ShortStr<7> Centred(std::string_view Name) {
  // Longer names are cut to 7. "Mint" leaves a pad of 3, one blank to the left and two to the
  // right, so the preset buttons have titles of equal width.
  const std::size_t pad = 7 - std::min<std::size_t>(Name.size(), 7);
  return ShortStr<7>(std::string(pad / 2, ' ') + std::string(Name.substr(0, 7)) + std::string(pad - pad / 2, ' '));
}

// A preset's colours in register units, planar.
TScreenPalette PresetPalette(int Index) {
  TScreenPalette p{};
  const TColorPreset& c = ColorPreset(Index);
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = c.Colors[i];
    // Each channel drops from 8 to 6 bits, and red, green and blue go 16 places apart. Colour 1 of
    // the first preset, 0x512450, puts 20, 9 and 20 at 1, 17 and 33.
    p[static_cast<std::size_t>(i)] = static_cast<uint8_t>(((rgb >> 16) & 0xFF) >> 2);
    p[static_cast<std::size_t>(16 + i)] = static_cast<uint8_t>(((rgb >> 8) & 0xFF) >> 2);
    p[static_cast<std::size_t>(32 + i)] = static_cast<uint8_t>((rgb & 0xFF) >> 2);
  }
  return p;
}

// VgaPalette with each colour turned to its grey level.
TScreenPalette GreyPalette() {
  // The greys are taken from VgaPalette and not from the registers, so they do not depend on sets
  // tried out since the dialog opened.
  TScreenPalette p = VgaPalette;
  for (std::size_t i = 0; i < 16; ++i) {
    // A plain mean, rounded down: 20, 40 and 3 give 21. The sum is formed as an int, so it cannot
    // overflow a byte.
    const auto grey = static_cast<uint8_t>((p[i] + p[16 + i] + p[32 + i]) / 3);
    p[i] = p[16 + i] = p[32 + i] = grey;
  }
  return p;
}

// The register of text colour C; the standard colour where the registers
// cannot be set.
void ReadColor(int32_t C, uint8_t& R, uint8_t& G, uint8_t& B) {
  // Text colours reach their registers through ColorRegisterMap and must not be used as register
  // numbers themselves. C has to be 0-15, which FocusedColor sees to.
  if (CanChangePalette()) {
    GetColorReg(ColorRegisterMap[C], R, G, B);
  } else {
    R = os::kStandardColors[C][0], G = os::kStandardColors[C][1], B = os::kStandardColors[C][2];
  }
}

void WriteColor(int32_t C, uint8_t R, uint8_t G, uint8_t B) {
  // Does nothing where the registers cannot be set; ReadColor then goes on giving the standard
  // colours.
  if (CanChangePalette()) SetColorReg(ColorRegisterMap[C], R, G, B);
}

TButton* NewButton(TDialog* D, const TRect& R, std::string_view Title, uint32_t Command, uint8_t Flags,
                   uint16_t HelpCtx = 0) {
  auto* b = new TButton(R, Title, Command, Flags);
  b->HelpCtx = HelpCtx;
  D->Insert(b);
  return b;
}

}  // namespace

const TColorPreset& ColorPreset(int Index) {
  // Built once, at the first call, so the references given out stay valid for the rest of the run.
  static const auto presets = [] {
    std::array<TColorPreset, kPresetCount> p{};
    for (int i = 0; i < kPresetCount; ++i) {
      p[static_cast<std::size_t>(i)].Name = Centred(kPresets[i].Name);
      std::copy(std::begin(kPresets[i].Colors), std::end(kPresets[i].Colors),
                p[static_cast<std::size_t>(i)].Colors);
    }
    return p;
  }();
  // An index out of range gives the nearest end of the table.
  return presets[static_cast<std::size_t>(std::clamp(Index, 0, kPresetCount - 1))];
}

// ---------------------------------------------------------------- TColorPicker

TColorPicker::TColorPicker(const TRect& Bounds) : TView(Bounds) {}

void TColorPicker::Draw() {
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    // The view is filled with the chosen colour as background. Colour 0 is drawn through the
    // character's foreground instead.
    if (Color != 0) MoveChar(b.Data(), ' ', static_cast<uint8_t>(Color << 4), Size.X);
    else MoveChar(b.Data(), 0xDB, 0x70, Size.X);
    // The grid takes rows 1-4 and, from column 5, four colours of three cells each, up to column
    // 16. HandleEvent tests the same bounds, so the two have to be changed together.
    if (y >= 1 && y <= 4)
      for (int32_t j = 0; j < 4; ++j) {
        const int32_t k = (y - 1) * 4 + j;
        for (int32_t c = 0; c < 3; ++c) {
          const int32_t x = 5 + 3 * j + c;
          if (x >= Size.X) continue;
          const bool mark = k == Color && c == 1;
          // The mark on black would be invisible in its own attribute, hence 0x70.
          const uint8_t attr = mark && k == 0 ? 0x70 : static_cast<uint8_t>(k);
          b[x] = static_cast<TDrawCell>((mark ? 8 : 0xDB) | (attr << 8));
        }
      }
    if (Color == 0 && y == Size.Y - 1) FillAttr(b.Data(), Size.X, 0);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

void TColorPicker::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What != evMouseDown) return;
  // Kept so that dragging out of the view brings back the colour from before the press. Inside the
  // view but off the grid, the last colour stays.
  const uint8_t pressed = Color;
  do {
    if (MouseInView(E.Mouse.Where)) {
      TPoint p;
      MakeLocal(E.Mouse.Where, p);
      // X = 12, Y = 3 gives 2 * 4 + 7 / 3 = 10.
      if (p.X >= 5 && p.X < 17 && p.Y >= 1 && p.Y < 5) Color = static_cast<uint8_t>((p.Y - 1) * 4 + (p.X - 5) / 3);
    } else {
      Color = pressed;
    }
    // Sent on each pass of the drag: the dialog focuses the colour in its list and updates the
    // channels, so everything follows the mouse before the button is released.
    MessageInt(Owner, evBroadcast, cmNewColorIndex, Color);
    DrawView();
  } while (MouseEvent(E, evMouseMove));
  ClearEvent(E);
}

// ---------------------------------------------------------------- TNumberLabel

TNumberLabel::TNumberLabel(const TRect& Bounds, std::string_view AText, TView* ALink) : TLabel(Bounds, AText, ALink) {}

void TNumberLabel::Draw() {
  if (!Text) return;
  std::string shown(PStrView(Text));
  // The two tildes around a hot key take no room on the screen, so a text with them is padded to
  // 11 characters and one without to 9. The numbers of both kinds then start in the same column.
  const std::size_t width = shown.find('~') != std::string::npos ? 11 : 9;
  if (shown.size() < width) shown.resize(width, ' ');
  shown += " " + IntToStrPad(Number, 2, ' ').str();
  shown.resize(std::min<std::size_t>(shown.size(), 20));
  PString own = Text;
  // TLabel::Draw shows whatever Text holds, so the composed text takes its place for the length of
  // the call. The label's own string must be put back afterwards, or the number would be added
  // again at the next draw.
  Text = NewStr(shown);
  TLabel::Draw();
  DisposeStr(Text);
  Text = own;
}

// ---------------------------------------------------------------- TClampRangeValidator

TClampRangeValidator::TClampRangeValidator(int32_t AMin, int32_t AMax, TScrollBar* ALink)
    : TRangeValidator(AMin, AMax), Link(ALink) {}

// The answer is the filter's alone; moving the bar is a side effect of typing and does not change
// it.
bool TClampRangeValidator::IsValidInput(String& S, bool SuppressFill) {
  const bool ok = TFilterValidator::IsValidInput(S, SuppressFill);
  int32_t value = 0;
  // Transfer works on a copy, so it cannot alter the text being typed.
  String text = S;
  if (Transfer(text, &value, TTransfer::GetData) == sizeof value && StrToInt32(S.view(), value) && Link) {
    // Moving the bar makes it broadcast, and ChannelChanged would write the number back into the
    // line under the user's cursor: a typed "07" would turn into "7". The flag holds that off for
    // the length of SetValue. The value is clamped, so "99" moves the bar to 63.
    ColourState.ValidatorSyncing = 1;
    Link->SetValue(std::clamp(value, Min, Max));
    ColourState.ValidatorSyncing = 0;
  }
  return ok;
}

// ---------------------------------------------------------------- TScreenPaletteDialog

TScreenPaletteDialog::TScreenPaletteDialog() : TDialog(TRect(6, 0, 78, 24), GetString(kTitleText).view()) {
  Options |= ofCentered;
  // The colour kind has red, green and blue; the other kinds have a single grey level.
  ChannelCount = PaletteSets.Kind == pkColor ? 3 : 1;
  auto* listBar = new TScrollBar(TRect(21, 2, 22, 18));
  Insert(listBar);
  ColorList = new TListBox(TRect(3, 2, 21, 18), 1, listBar);
  Insert(ColorList);
  Insert(new TLabel(TRect(2, 1, 17, 2), GetString(kColorsLabelText).view(), ColorList));
  Picker = new TColorPicker(TRect(25, 12, 47, 18));
  Insert(Picker);
  IndexLabel = new TNumberLabel(TRect(24, 11, 38, 12), GetString(kColorNumberText).view(), nullptr);
  Insert(IndexLabel);
  if (ChannelCount == 3) {
    static constexpr std::string_view kLineLabels[3] = {"~<~", "~/~", "~>~"};
    for (int k = 0; k < 3; ++k) {
      const int32_t y = 2 + 3 * k;
      ChannelBars[k] = new TScrollBar(TRect(25, y + 1, 47, y + 2));
      Insert(ChannelBars[k]);
      ChannelLabels[k] = new TNumberLabel(TRect(24, y, 38, y + 1), GetString(kColorNumberText + 1 + k).view(),
                                          ChannelBars[k]);
      Insert(ChannelLabels[k]);
      ChannelLines[k] = new TInputLine(TRect(43, y, 47, y + 1), 2);
      auto* v = new TClampRangeValidator(0, 63, ChannelBars[k]);
      // With voTransfer the line exchanges a 32-bit number and not its text, which is why
      // UpdateChannels and ChannelChanged hand it an int32_t.
      v->Options = voTransfer;
      ChannelLines[k]->SetValidator(v);
      Insert(ChannelLines[k]);
      Insert(new TLabel(TRect(41, y, 43, y + 1), kLineLabels[k], ChannelLines[k]));
    }
  } else {
    // The grey level has a bar and a label but no input line, so code that goes through the
    // channels has to test ChannelLines for nil.
    ChannelBars[0] = new TScrollBar(TRect(25, 6, 47, 7));
    Insert(ChannelBars[0]);
    ChannelLabels[0] = new TNumberLabel(TRect(24, 5, 45, 6), GetString(kGreyLevelText).view(), ChannelBars[0]);
    Insert(ChannelLabels[0]);
  }
  const String standard = GetString(kStandardText);
  const std::string grey = GetString(kGreyText).str() + "~+~";
  const auto w1 = static_cast<int32_t>(standard.size());
  const int32_t w = std::max(w1, static_cast<int32_t>(grey.size()));
  // The buttons that change colours send broadcasts, which HandleEvent catches while the dialog
  // stays open; OK, cancel and help send ordinary commands.
  NewButton(this, TRect(2, 19, w1 + 4, 21), standard.view(), cmStandardColors, bfBroadcast);
  NewButton(this, TRect(18, 19, 28, 21), GetString(kOkText).view(), cmOK, bfDefault, 10);
  NewButton(this, TRect(28, 19, 38, 21), GetString(kCancelText).view(), cmCancel, 0, 11);
  NewButton(this, TRect(38, 19, 47, 21), GetString(kHelpText).view(), kHelpCommand, 0);
  // The lower row is laid out from the longer of the two texts. With w = 12 the grey button spans
  // columns 2-16 and the next three 17-27, 27-37 and 37-46.
  int32_t r = w + 4;
  NewButton(this, TRect(2, 21, r, 23), grey, cmGreyColors, bfBroadcast);
  NewButton(this, TRect(r + 1, 21, r + 11, 23), GetString(kSetAText).view(), cmColorSetA, bfBroadcast);
  r += 11;
  NewButton(this, TRect(r, 21, r + 10, 23), "~Y~uck", cmColorSetB, bfBroadcast);
  r += 10;
  NewButton(this, TRect(r, 21, r + 9, 23), "~Z~eez", cmColorSetC, bfBroadcast);
  for (int i = 0; i < kPresetCount; ++i) {
    // Two columns of ten: preset 13 stands at x = 59, y = 3 + 2 * 3 = 9.
    const int32_t x = i < 10 ? 47 : 59, y = 3 + 2 * (i % 10);
    const std::string title = std::string("~") + kPresetHotKeys[static_cast<std::size_t>(i)] + "~" +
                              ColorPreset(i).Name.str();
    // The preset's number travels in the command, and HandleEvent gets it back by subtracting
    // cmFirstPreset.
    NewButton(this, TRect(x, y, x + 12, y + 2), title, cmFirstPreset + static_cast<uint32_t>(i), bfBroadcast);
  }
  SelectNext(false);
  for (int k = 0; k < ChannelCount; ++k) {
    ChannelBars[k]->SetRange(0, 63);
    // The bars are made selectable so that their labels can give them the focus and the keyboard
    // can move them.
    ChannelBars[k]->Options |= ofSelectable | ofFirstClick;
  }
  FirstEvent = 1;
  // Set last: until then HandleEvent passes events straight to the base, because UpdateChannels
  // needs controls that are still being made.
  Built_ = true;
}

// Keeps the focus within 0-15, since the result indexes the colour tables.
int32_t TScreenPaletteDialog::FocusedColor() const { return std::clamp(ColorList->Focused, 0, 15); }

// Reads the focused colour from its register and shows it in the controls, writing nothing back.
// It is to be called after the focus or the whole palette has changed.
void TScreenPaletteDialog::UpdateChannels() {
  const int32_t f = FocusedColor();
  Picker->Color = static_cast<uint8_t>(f);
  Picker->DrawView();
  IndexLabel->Number = static_cast<uint16_t>(f);
  IndexLabel->DrawView();
  uint8_t rgb[3];
  ReadColor(f, rgb[0], rgb[1], rgb[2]);
  if (ChannelCount == 1) rgb[0] = static_cast<uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3);
  for (int k = 0; k < ChannelCount; ++k) {
    const uint8_t v = rgb[k];
    ChannelLabels[k]->Number = v;
    ChannelLabels[k]->DrawView();
    // Value is set directly, as SetValue would broadcast the change and lead back through
    // ChannelChanged into the register.
    ChannelBars[k]->Value = v;
    ChannelBars[k]->DrawView();
    if (TInputLine* line = ChannelLines[k]) {
      // -1 is no possible level, so a line that yields no number is refreshed. A line that already
      // means the right number keeps its text as typed.
      int32_t shown = -1;
      line->GetData(&shown);
      if (shown != v) {
        const int32_t value = v;
        line->SetData(&value);
        line->DrawView();
      }
    }
  }
}

// Takes the new level of a channel's bar to its label, its line and the register. False means that
// the bar is no channel's, such as the list's own, and that nothing was done.
bool TScreenPaletteDialog::ChannelChanged(TScrollBar* Bar) {
  int k = 0;
  while (k < ChannelCount && ChannelBars[k] != Bar) ++k;
  if (k == ChannelCount) return false;
  ChannelLabels[k]->Number = static_cast<uint16_t>(std::clamp(Bar->Value, 0, 63));
  ChannelLabels[k]->DrawView();
  // While the validator is moving the bar the line is the source of the number and must not be
  // rewritten.
  if (!ColourState.ValidatorSyncing && ChannelLines[k]) {
    const int32_t value = Bar->Value;
    ChannelLines[k]->SetData(&value);
    ChannelLines[k]->DrawView();
  }
  // The labels hold the present levels of the channels, so the moved one has to be updated before
  // this point. With 10, 20 and 5 shown and green moved to 30, the register gets 10, 30 and 5.
  const auto level = [&](int C) { return static_cast<uint8_t>(ChannelLabels[C]->Number); };
  if (ChannelCount == 3) WriteColor(FocusedColor(), level(0), level(1), level(2));
  else WriteColor(FocusedColor(), level(0), level(0), level(0));
  return true;
}

void TScreenPaletteDialog::HandleEvent(TEvent& E) {
  if (!Built_) {
    TDialog::HandleEvent(E);
    return;
  }
  // The starting colour is focused at the first event and not in the constructor, where the list
  // has no names yet. The flag is cleared first because focusing can raise broadcasts that come
  // back into this method.
  if (FirstEvent) {
    FirstEvent = 0;
    ColorList->FocusItemNum(ColourState.LastScreenColor);
    UpdateChannels();
  }
  if (E.What != evBroadcast) {
    TDialog::HandleEvent(E);
    return;
  }
  const uint32_t c = E.Message.Command;
  if (c == cmScrollBarChanged) {
    if (ChannelChanged(static_cast<TScrollBar*>(E.Message.InfoPtr))) {
      TDialog::HandleEvent(E);
    } else {
      // For a bar that is no channel's the base goes first, so that the list has taken its new
      // focus before the channels are read from it and the colour is remembered for the next time.
      TDialog::HandleEvent(E);
      UpdateChannels();
      ColourState.LastScreenColor = static_cast<uint8_t>(FocusedColor());
    }
    return;
  }
  // Stays true for the commands that change the palette or the focus, after which the controls are
  // read again from the registers. The index in cmNewColorIndex is the picker's colour and is
  // clamped to 0-15. A selected list item changes nothing itself and only asks for the update.
  bool mine = true;
  if (c == cmStandardColors) SetScreenPalette(StandardPalette());
  else if (c == cmGreyColors) SetScreenPalette(GreyPalette());
  else if (c == cmColorSetA) SetScreenPalette(kSetA);
  else if (c == cmColorSetB) SetScreenPalette(kSetB);
  else if (c == cmColorSetC) SetScreenPalette(kSetC);
  else if (c >= cmFirstPreset && c < cmFirstPreset + kPresetCount)
    SetScreenPalette(PresetPalette(static_cast<int>(c - cmFirstPreset)));
  else if (c == cmNewColorIndex) ColorList->FocusItemNum(static_cast<int32_t>(std::clamp<int64_t>(E.Message.InfoLong, 0, 15)));
  else mine = c == cmListItemSelected;
  if (mine) UpdateChannels();
  // The base sees these broadcasts too, after the dialog has acted on them.
  TDialog::HandleEvent(E);
}

void EditScreenPalette() {
  auto* names = new TUnsortedStringCollection(16, 0);
  // Inserted by position, so that an entry's place in the list is its colour number.
  for (int32_t i = 0; i < 16; ++i) names->AtInsert(i, NewStr(GetString(kFirstColorName + i).view()));
  auto* d = new TScreenPaletteDialog;
  // The list box owns the names from now on, also when the dialog is
  // refused before its record is put in.
  d->ColorList->NewList(names);
  TScreenPaletteRec rec;
  // The record carries the same collection that the list was given, so setting the dialog's data
  // does not bring in a second one.
  rec.List.List = names;
  if (ExecDialogWithData(d, &rec) == cmCancel) {
    // The changes were made in the registers, so cancelling has to write the old colours back.
    SetScreenPalette(VgaPalette);
  } else {
    // The registers hold the result and are copied into VgaPalette; only then is the configuration
    // marked as changed.
    GetScreenPalette(VgaPalette);
    UiSeams.Shell.MarkConfigChanged();
  }
}

}  // namespace qor
