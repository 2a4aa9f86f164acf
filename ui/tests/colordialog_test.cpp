// The colour dialog of the program's dialogs file: its lists lead to the
// entry the display shows, the selectors change it, the palette kinds and
// the defaults box change the palettes in use, the blink box the blink
// setting; EditPalette keeps the result unless cancelled and remembers the
// position. The colour groups' stream form refuses counts the stream
// cannot hold.
#include <gtest/gtest.h>

#include <string>

#include "core/streams.h"
#include "platform/environ.h"
#include "ui/colours/colordialog.h"
#include "ui/colours/colorviews.h"
#include "ui/colours/palettefiles.h"
#include "ui/controls/buttons.h"
#include "ui/controls/clusters.h"
#include "ui/controls/labels.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/tests/dialogkit.h"
#include "ui/views/commands.h"

namespace qor {
namespace {

using os::PcKey;

class ColorDialog : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    os::Environment().Set("QORDLG", QOR_RES_FILES);
    DoneResources();
    Changes = 0;
    UiSeams.Shell.MarkConfigChanged = [] { ++Changes; };
  }
  // Dialog 48 with the application palette put in, on the desktop.
  TColorDialog* Open() {
    auto* d = dynamic_cast<TColorDialog*>(LoadResourceObject(kColorDialog));
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    TColorDialogRec rec;
    rec.Palette = AppPalette();
    d->SetData(&rec);
    Desk->Insert(d);
    return d;
  }
  // The dialog's event fetch once: it follows its check boxes.
  void Fetch(TColorDialog* D) {
    Con.Wake(Con.Now() + 1);
    TEvent e;
    D->GetEvent(e);
  }
  static inline int Changes = 0;
};

TEST_F(ColorDialog, TheListsLeadToTheEntryTheDisplayShowsAndTheSelectorsChangeIt) {
  TColorDialog* d = Open();
  ASSERT_TRUE(d && d->Display && d->Groups && d->Items && d->ForSel && d->BakSel && d->MonoSel);
  EXPECT_EQ(d->Groups->Range, 18);
  // The first group, the desktop: its one entry, the background (1).
  EXPECT_EQ(d->Display->Index, 1);
  EXPECT_EQ(d->Display->Color, reinterpret_cast<uint8_t*>(d->Pal.data()));
  // The menus' third item: the shortcut colour (4), 0x71 by default.
  d->Groups->FocusItemNum(1);
  EXPECT_EQ(d->GroupIndex, 1);
  EXPECT_EQ(d->Items->Range, 6);
  d->Items->FocusItemNum(2);
  EXPECT_EQ(d->Display->Index, 4);
  EXPECT_EQ(d->ForSel->Color, 0x1);
  EXPECT_EQ(d->BakSel->Color, 0x7);
  // The foreground grid: Right, Down; the background grid: Up (wrapping).
  d->ForSel->Focus();
  Keys(d, {os::kbRight, os::kbDown});
  EXPECT_EQ(static_cast<uint8_t>(d->Pal[3]), 0x76);
  d->BakSel->Focus();
  Key(d, os::kbUp);
  EXPECT_EQ(static_cast<uint8_t>(d->Pal[3]), 0x36);
  // The display: the entry in decimal and "$" form, its value, in itself.
  const TPoint at = d->Origin + d->Display->Origin;
  EXPECT_EQ(Glyphs(at.X, at.Y + 1, 14), "Entry 4 $0004 ");
  EXPECT_EQ(Glyphs(at.X, at.Y + 2, 10), "Value $36 ");
  EXPECT_EQ(Con.AttrAt(at.X, at.Y + 1), 0x36);
  // An entry of the extended palette.
  MessageInt(d, evBroadcast, cmNewColorIndex, 265);
  EXPECT_EQ(d->Display->Color, reinterpret_cast<uint8_t*>(d->ExtPal.data()) + 8);
  EXPECT_EQ(Glyphs(at.X, at.Y + 1, 15), "Entry 265 $0109");
  // An index no palette has: the display edits nothing.
  MessageInt(d, evBroadcast, cmNewColorIndex, 254);
  EXPECT_EQ(d->Display->Color, nullptr);
}

TEST_F(ColorDialog, TheMonochromeKindSetsTheInterfaceOptionAndShowsItsSelector) {
  TColorDialog* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->ForSel->State & sfVisible);
  EXPECT_FALSE(d->MonoSel->State & sfVisible);
  // Changed after the dialog came: the switch brings the kind's palettes
  // back as they were then.
  MainPalette(pkMonochrome)[0] = '\x01';
  Message(d, evBroadcast, cmPaletteMono, nullptr);
  EXPECT_EQ(PaletteSets.Kind, pkMonochrome);
  EXPECT_TRUE(UiSettings.InterfaceOptions & kMonoInterface);
  EXPECT_TRUE(d->MonoSel->State & sfVisible);
  EXPECT_TRUE(d->MonoLabel->State & sfVisible);
  EXPECT_FALSE(d->ForSel->State & sfVisible);
  EXPECT_FALSE(d->BakLabel->State & sfVisible);
  EXPECT_EQ(MainPalette(pkMonochrome), DefaultMainPalette(pkMonochrome));
  EXPECT_EQ(d->Pal.view(), MainPalette(pkMonochrome).view());
  // The background's 0x70 is the inverse attribute; the one before it,
  // underlined, sets both nibbles of the entry.
  EXPECT_EQ(d->MonoSel->Value, 3u);
  d->MonoSel->Focus();
  Key(d, os::kbUp);
  EXPECT_EQ(static_cast<uint8_t>(d->Pal[0]), 0x01);
  Message(d, evBroadcast, cmPaletteBlackWhite, nullptr);
  EXPECT_EQ(PaletteSets.Kind, pkBlackWhite);
  EXPECT_FALSE(UiSettings.InterfaceOptions & kMonoInterface);
  Message(d, evBroadcast, cmPaletteColor, nullptr);
  EXPECT_EQ(PaletteSets.Kind, pkColor);
  EXPECT_TRUE(d->BakSel->State & sfVisible);
}

TEST_F(ColorDialog, TheDefaultsBoxBringsTheBuiltInPaletteAndUncheckingTheLoadedOne) {
  MainPalette(pkColor)[0] = '\x1F';
  ExtPalette(pkColor)[0] = '\x2F';
  TColorDialog* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(static_cast<uint8_t>(d->Pal[0]), 0x1F);
  d->DefaultsBox->Press(0);
  Fetch(d);
  EXPECT_EQ(MainPalette(pkColor), DefaultMainPalette(pkColor));
  EXPECT_EQ(ExtPalette(pkColor), DefaultExtPalette(pkColor));
  EXPECT_EQ(static_cast<uint8_t>(d->Pal[0]), 0x0A);
  d->DefaultsBox->Press(0);
  Fetch(d);
  EXPECT_EQ(static_cast<uint8_t>(MainPalette(pkColor)[0]), 0x1F);
  EXPECT_EQ(static_cast<uint8_t>(ExtPalette(pkColor)[0]), 0x2F);
  EXPECT_EQ(static_cast<uint8_t>(d->Pal[0]), 0x1F);
  // The blink box follows and changes the setting.
  EXPECT_EQ(d->BlinkBox->Value, 0u);
  d->BlinkBox->Press(0);
  Fetch(d);
  EXPECT_TRUE(CurrentBlink);
  EXPECT_TRUE(Con.Blink);
  EXPECT_EQ(Changes, 1);
}

TEST_F(ColorDialog, TheScreenPaletteIsOfferedOnlyWhereTheRegistersCanBeSet) {
  for (bool can : {false, true}) {
    SCOPED_TRACE(can ? "registers" : "no registers");
    Con.SetsColors = can;
    TColorDialog* d = Open();
    ASSERT_NE(d, nullptr);
    TView* button = d->FirstThat([](TView* V) {
      auto* b = dynamic_cast<TButton*>(V);
      return b && b->Command == cmScreenPalette;
    });
    ASSERT_NE(button, nullptr);
    EXPECT_EQ((button->State & sfDisabled) == 0, can);
    EXPECT_EQ(CommandEnabled(cmScreenPalette), can);
    FreeObject(d);
  }
}

TEST_F(ColorDialog, EditPaletteKeepsTheResultUnlessCancelledAndRemembersThePosition) {
  // Alt+F to the foreground grid, Right: the desktop's 0x0A becomes 0x0B.
  Script({{PcKey::F, os::kModAlt}, {PcKey::Right}, {PcKey::Esc}});
  EditPalette();
  EXPECT_EQ(static_cast<uint8_t>(MainPalette(pkColor)[0]), 0x0A);
  EXPECT_EQ(Changes, 0);
  Script({{PcKey::F, os::kModAlt}, {PcKey::Right}, {PcKey::Enter}});
  EditPalette();
  EXPECT_EQ(static_cast<uint8_t>(MainPalette(pkColor)[0]), 0x0B);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(ColourState.ColorIndexes.size(), 20u);
  EXPECT_EQ(ColourState.ColorIndexes[1], 18);
  // The third group's second item focused: the next run starts there, and
  // Left changes the windows' active frame (0x0F).
  Script({{PcKey::G, os::kModAlt}, {PcKey::Down}, {PcKey::Down}, {PcKey::I, os::kModAlt}, {PcKey::Down},
          {PcKey::Enter}});
  EditPalette();
  EXPECT_EQ(ColourState.ColorIndexes[0], 2);
  EXPECT_EQ(ColourState.ColorIndexes[4], 1);
  Script({{PcKey::F, os::kModAlt}, {PcKey::Left}, {PcKey::Enter}});
  EditPalette();
  EXPECT_EQ(static_cast<uint8_t>(MainPalette(pkColor)[8]), 0x0E);
}

TEST_F(ColorDialog, GroupCountsBeyondTheStreamAreAStreamError) {
  TColorGroup* groups = NewColorGroup("One", NewColorItem("A", 1, NewColorItem("B", 2, nullptr)), nullptr);
  Local<TMemoryStream> m;
  StoreColorGroups(m, groups);
  DisposeColorGroups(groups);
  std::string bytes(static_cast<std::size_t>(m.GetSize()), '\0');
  m.Seek(0);
  m.Read(bytes.data(), bytes.size());
  struct Case {
    const char* What;
    std::size_t At;
    uint32_t Count;
    bool Good;
  };
  // The group count at 0; the item count after "One" (4 bytes from 0 on).
  for (const Case& c : {Case{"as stored", 0, 1, true}, Case{"groups", 0, 0x7FFFFFFF, false},
                        Case{"negative groups", 0, 0xFFFFFFFF, false}, Case{"items", 8, 1000, false}}) {
    SCOPED_TRACE(c.What);
    std::string b = bytes;
    b.replace(c.At, 4, std::string(reinterpret_cast<const char*>(&c.Count), 4));
    Local<TMemoryStream> s;
    s.Write(b.data(), b.size());
    s.Seek(0);
    TColorGroup* g = LoadColorGroups(s);
    EXPECT_EQ(s.Status == stOk, c.Good);
    EXPECT_EQ(g != nullptr, c.Good);
    if (g) {
      EXPECT_EQ(PStrView(g->Name), "One");
      EXPECT_EQ(ColorItemCount(g->Items), 2);
      EXPECT_EQ(g->Items->Next->Index, 2);
    }
    DisposeColorGroups(g);
  }
}

}  // namespace
}  // namespace qor
