// The screen palette dialog on the headless console's colour registers:
// typed values clamped onto the bar, the label and the register; the
// one-channel form; the picker following a drag; the sets and presets,
// Cancel and OK; the last colour focused again; nothing written where the
// registers cannot be set.
#include <gtest/gtest.h>

#include <string>

#include "core/collect.h"
#include "ui/colours/colorviews.h"
#include "ui/colours/palettefiles.h"
#include "ui/colours/screenpalette.h"
#include "ui/controls/inputline.h"
#include "ui/lists/scrollbars.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using os::PcKey;

struct Rgb {
  uint8_t R, G, B;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb Register(int Color) {
  Rgb c{};
  GetColorReg(ColorRegisterMap[Color], c.R, c.G, c.B);
  return c;
}

class ScreenPalette : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Changes = 0;
    UiSeams.Shell.MarkConfigChanged = [] { ++Changes; };
  }
  // The dialog with its names, on the desktop, its first event handled.
  TScreenPaletteDialog* Open() {
    auto* d = new TScreenPaletteDialog;
    auto* names = new TUnsortedStringCollection(16, 0);
    for (int i = 0; i < 16; ++i) names->AtInsert(i, NewStr("colour " + std::to_string(i)));
    TScreenPaletteRec rec;
    rec.List.List = names;
    d->SetData(&rec);
    Desk->Insert(d);
    Message(d, evBroadcast, 0xFFFF, nullptr);
    return d;
  }
  static inline int Changes = 0;
};

TEST_F(ScreenPalette, ATypedValueIsClampedOntoTheBarTheLabelAndTheRegister) {
  TScreenPaletteDialog* d = Open();
  ASSERT_EQ(d->ChannelCount, 3);
  // Colour 0, its standard register: all channels 0.
  EXPECT_EQ(d->ChannelBars[0]->Value, 0);
  EXPECT_EQ(d->ChannelBars[0]->Max, 63);
  d->ChannelLines[0]->Focus();
  Type(d, "7");
  EXPECT_EQ(d->ChannelBars[0]->Value, 7);
  EXPECT_EQ(Register(0), (Rgb{7, 0, 0}));
  Type(d, "0");
  EXPECT_EQ(d->ChannelBars[0]->Value, 63);
  EXPECT_EQ(d->ChannelLabels[0]->Number, 63);
  EXPECT_EQ(Register(0), (Rgb{63, 0, 0}));
  EXPECT_EQ(d->ChannelLines[0]->Data.view(), "70");  // the line being typed in stays as typed
  // The bar moved by itself writes its value into the line and the label.
  d->ChannelBars[2]->SetValue(21);
  EXPECT_EQ(d->ChannelLines[2]->Data.view(), "21");
  EXPECT_EQ(Register(0), (Rgb{63, 0, 21}));
  // The label shows the number behind its text.
  const TPoint at = d->Origin + d->ChannelLabels[2]->Origin;
  EXPECT_EQ(Glyphs(at.X + 1, at.Y + 1, 13), "T799      21 ");
  // Another colour: its channels from its register.
  d->ColorList->FocusItemNum(9);
  EXPECT_EQ(d->ChannelBars[0]->Value, 0x15);
  EXPECT_EQ(d->ChannelBars[2]->Value, 0x3F);
  EXPECT_EQ(d->ChannelLines[1]->Data.view(), "21");
  EXPECT_EQ(d->ChannelLines[2]->Data.view(), "63");
  EXPECT_EQ(d->IndexLabel->Number, 9);
  EXPECT_EQ(d->Picker->Color, 9);
  EXPECT_EQ(ColourState.LastScreenColor, 9);
}

TEST_F(ScreenPalette, TheOneChannelFormAveragesAndSetsAllThree) {
  PaletteSets.Kind = pkMonochrome;
  SetColorReg(ColorRegisterMap[4], 30, 12, 0);
  TScreenPaletteDialog* d = Open();
  ASSERT_EQ(d->ChannelCount, 1);
  EXPECT_EQ(d->ChannelLines[0], nullptr);
  EXPECT_EQ(d->ChannelBars[1], nullptr);
  EXPECT_EQ(d->ChannelBars[0]->GetBounds(), TRect(25, 6, 47, 7));
  d->ColorList->FocusItemNum(4);
  EXPECT_EQ(d->ChannelBars[0]->Value, 14);
  d->ChannelBars[0]->SetValue(40);
  EXPECT_EQ(Register(4), (Rgb{40, 40, 40}));
  EXPECT_EQ(d->ChannelLabels[0]->Number, 40);
}

TEST_F(ScreenPalette, TheGreyButtonTurnsTheConfiguredColoursGrey) {
  TScreenPaletteDialog* d = Open();
  VgaPalette[6] = 30, VgaPalette[16 + 6] = 12, VgaPalette[32 + 6] = 0;
  Message(d, evBroadcast, cmGreyColors, nullptr);
  EXPECT_EQ(Register(6), (Rgb{14, 14, 14}));
  EXPECT_EQ(Register(15), (Rgb{63, 63, 63}));
  Message(d, evBroadcast, cmColorSetB, nullptr);
  EXPECT_EQ(Register(1), (Rgb{0x17, 0x00, 0x2A}));
  Message(d, evBroadcast, cmFirstPreset + 0, nullptr);
  EXPECT_EQ(Register(1), (Rgb{0x51 >> 2, 0x24 >> 2, 0x50 >> 2}));
  EXPECT_EQ(ColorPreset(0).Colors[3], 0x47559Du);
  EXPECT_EQ(ColorPreset(3).Name.view(), " Mocha ");
  EXPECT_EQ(d->ChannelBars[0]->Value, 0x1E >> 2);  // colour 0 shows the preset too
}

TEST_F(ScreenPalette, ADragInThePickerFollowsTheMouseAndLeavingItGoesBack) {
  TScreenPaletteDialog* d = Open();
  d->ColorList->FocusItemNum(3);
  // The picker's grid: swatch k at column 5 + 3 (k mod 4), row 1 + k div 4.
  const TPoint p = d->Origin + d->Picker->Origin + TPoint{0, 1};
  const int64_t at = Con.Now();
  Con.Mouse(at + 10, p.X + 5 + 3, p.Y + 2, os::kMouB1);           // swatch 5
  Con.Mouse(at + 20, p.X + 5 + 6, p.Y + 3, os::kMouB1Move);        // swatch 10
  Con.Mouse(at + 30, p.X + 30, p.Y + 3, os::kMouB1Move);           // outside the view
  Con.Mouse(at + 40, p.X + 5 + 9, p.Y + 4, os::kMouB1Move);        // swatch 15
  Con.Mouse(at + 50, p.X + 5 + 9, p.Y + 4, 0);
  RunApp();
  EXPECT_EQ(d->Picker->Color, 15);
  EXPECT_EQ(d->ColorList->Focused, 15);
  Con.Mouse(Con.Now() + 10, p.X + 5, p.Y + 1, os::kMouB1);         // swatch 0
  Con.Mouse(Con.Now() + 20, p.X + 30, p.Y + 1, os::kMouB1Move);    // outside
  Con.Mouse(Con.Now() + 30, p.X + 30, p.Y + 1, 0);
  RunApp();
  EXPECT_EQ(d->Picker->Color, 15);
  EXPECT_EQ(d->ColorList->Focused, 15);
  // The grid shows the chosen colour marked.
  EXPECT_EQ(Con.CharAt(p.X + 5 + 10, p.Y + 4), 8);
  EXPECT_EQ(Con.AttrAt(p.X + 5 + 9, p.Y + 4), 15);
}

TEST_F(ScreenPalette, CancelPutsTheConfiguredColoursBackAndOkTakesTheRegisters) {
  // Tab from the colour list (which takes letters) to the red bar; 0, the
  // first preset's hot key; Esc.
  Script({{PcKey::Tab}, {PcKey::D0}, {PcKey::Esc}});
  EditScreenPalette();
  EXPECT_EQ(Register(1), (Rgb{0x00, 0x00, 0x2A}));
  EXPECT_EQ(VgaPalette, StandardPalette());
  EXPECT_EQ(Changes, 0);
  Script({{PcKey::Tab}, {PcKey::D0}, {PcKey::Enter}});
  EditScreenPalette();
  EXPECT_EQ(VgaPalette[1], 0x51 >> 2);
  EXPECT_EQ(VgaPalette[16 + 3], 0x55 >> 2);
  EXPECT_EQ(Register(3), (Rgb{0x47 >> 2, 0x55 >> 2, 0x9D >> 2}));
  EXPECT_EQ(Changes, 1);
}

TEST_F(ScreenPalette, ReopenedItFocusesTheColourFocusedLast) {
  TScreenPaletteDialog* d = Open();
  EXPECT_EQ(d->ColorList->Focused, 0);
  Keys(d, {os::kbDown, os::kbDown});
  EXPECT_EQ(ColourState.LastScreenColor, 2);
  FreeObject(d);
  d = Open();
  EXPECT_EQ(d->ColorList->Focused, 2);
  EXPECT_EQ(d->Picker->Color, 2);
}

TEST_F(ScreenPalette, WithoutSettableRegistersNothingIsWrittenAndTheStandardColoursShow) {
  SetColorReg(ColorRegisterMap[1], 5, 5, 5);
  Con.SetsColors = false;
  TScreenPaletteDialog* d = Open();
  d->ColorList->FocusItemNum(1);
  EXPECT_EQ(d->ChannelBars[2]->Value, 0x2A);  // the standard blue, not the register
  d->ChannelBars[0]->SetValue(50);
  Message(d, evBroadcast, cmColorSetC, nullptr);
  EXPECT_EQ(Register(1), (Rgb{5, 5, 5}));
}

}  // namespace
}  // namespace qor
