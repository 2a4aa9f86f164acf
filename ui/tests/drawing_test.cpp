/*
 * Builds small scenes of overlapping views on a test console and compares the characters and
 * attributes that end up in its cells. Most tests insert probes, change a field such as `Ch`
 * directly, which draws nothing by itself, and then call `DrawView`. The later tests leave the
 * screen contents for colour mapping through palettes, and repeat the drawing checks on a console
 * too large for 16-bit cell offsets. Rectangles exclude their right and bottom edges, so `TRect(0,
 * 0, 10, 2)` covers columns 0 to 9 and rows 0 and 1.
 */
#include <gtest/gtest.h>

#include <array>

#include "ui/tests/viewkit.h"
#include "ui/views/drawing.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using test::Probe;
using test::ViewTest;

class Drawing : public ViewTest {};

// The back view spans columns 0 to 9 and the front one 5 to 14, so redrawing the back view may
// change columns 0 to 4 and must leave the rest to the front view.
TEST_F(Drawing, AViewHalfCoveredWritesOnlyWhatShows) {
  auto* back = Put(new Probe(TRect(0, 0, 10, 2), 'b', 0x1B));
  Put(new Probe(TRect(5, 0, 15, 2), 'f', 0x2F));
  back->Ch = 'x';
  back->DrawView();
  EXPECT_EQ(Con.RowText(0).substr(0, 16), "xxxxxffffffffff ");
  EXPECT_EQ(Con.RowText(1).substr(0, 16), "xxxxxffffffffff ");
  EXPECT_EQ(Con.AttrAt(4, 0), 0x1B);
  EXPECT_EQ(Con.AttrAt(5, 0), 0x2F);
}

// The front view covers columns 5 to 14 of rows 1 and 2. Its shadow is that rectangle moved two
// columns right and one row down, columns 7 to 16 of rows 2 and 3, less what the view itself
// covers. The table probes both sides of each edge of that area.
TEST_F(Drawing, CellsUnderAShadowKeepTheirCharacters) {
  Put(new Probe(TRect(0, 0, 30, 6), 'b', 0x1B));
  auto* front = Put(new Probe(TRect(5, 1, 15, 3), 'f', 0x2F));
  front->SetState(sfShadow, true);
  struct Cell {
    int X, Y;
    uint8_t Attr;
  };
  const Cell cells[] = {
      {15, 1, 0x1B}, {16, 1, 0x1B},                 // beside the first row: no shadow
      {15, 2, 0x08}, {16, 2, 0x08}, {17, 2, 0x1B},  // two columns right of the second row
      {6, 3, 0x1B},  {7, 3, 0x08},  {16, 3, 0x08},  // the row below, shifted by two
      {17, 3, 0x1B}, {7, 4, 0x1B},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(Con.CharAt(c.X, c.Y), 'b') << c.X << "," << c.Y;
    EXPECT_EQ(Con.AttrAt(c.X, c.Y), c.Attr) << c.X << "," << c.Y;
  }
  // Drawing the view behind again keeps the shadow where it falls.
  App->First()->Next->DrawView();
  // Column 16 is the last shadowed one and column 17 the first beyond it; a redraw that ignored
  // the shadow would put 0x1B in both.
  EXPECT_EQ(Con.AttrAt(16, 2), 0x08);
  EXPECT_EQ(Con.AttrAt(17, 2), 0x1B);
}

TEST_F(Drawing, TheSameCellsWrittenTwiceReachTheConsoleOnce) {
  auto* v = Put(new Probe(TRect(2, 2, 12, 3), 'a'));
  // Forgets what was shown while the scene was built, so that the count below belongs to the one
  // `DrawView`.
  Con.ShownSpans.clear();
  v->Ch = 'z';
  v->DrawView();
  ASSERT_EQ(Con.ShownSpans.size(), 1u);
  // The span covers the changed cells, rounded to 4-byte units.
  EXPECT_EQ(Con.ShownSpans[0], (std::pair<std::size_t, std::size_t>{(2 * 80 + 2) * 2, 20}));
  Con.ShownSpans.clear();
  v->DrawView();
  EXPECT_TRUE(Con.ShownSpans.empty());
}

// While the group is locked, a draw of its subview lands in the group's buffer and the console
// keeps the old cells. `Unlock` then copies the buffer out.
TEST_F(Drawing, ALockedGroupReachesTheScreenWhenUnlocked) {
  auto* group = Put(new TGroup(TRect(10, 5, 30, 10)));
  auto* inner = new Probe(TRect(0, 0, 20, 5), 'a');
  group->Insert(inner);
  ASSERT_NE(group->Buffer, nullptr);
  EXPECT_EQ(Con.CharAt(10, 5), 'a');
  group->Lock();
  inner->Ch = 'n';
  inner->DrawView();
  EXPECT_EQ(Con.CharAt(10, 5), 'a');
  // A buffer cell holds the character in its low byte and the attribute above it.
  EXPECT_EQ(group->Buffer[0] & 0xFF, 'n');
  group->Unlock();
  EXPECT_EQ(Con.CharAt(10, 5), 'n');
  // The group is 20 by 5 at (10, 5), so (29, 9) is its last cell and shows that the whole buffer
  // came out.
  EXPECT_EQ(Con.CharAt(29, 9), 'n');
}

TEST_F(Drawing, HidingAndMovingRedrawWhatWasUnder) {
  Put(new Probe(TRect(0, 0, 40, 10), 'b'));
  auto* front = Put(new Probe(TRect(5, 2, 10, 4), 'f'));
  front->SetState(sfShadow, true);
  // The old shadow lay on columns 7 to 11 of rows 3 and 4, outside the view's own rectangle. A
  // move that redrew just the old rectangle would leave it behind.
  front->MoveTo(20, 2);
  EXPECT_EQ(Con.CharAt(5, 2), 'b');
  EXPECT_EQ(Con.AttrAt(10, 3), 0x1F);  // the old shadow is gone
  EXPECT_EQ(Con.CharAt(20, 2), 'f');
  EXPECT_EQ(Con.AttrAt(25, 3), 0x08);
  front->Hide();
  EXPECT_EQ(Con.CharAt(20, 2), 'b');
  EXPECT_EQ(Con.AttrAt(25, 3), 0x1F);
}

// The view sits at the screen's origin, so its cursor position equals the screen position. The
// second probe covers columns 1 to 4 of row 1 and with them the cursor at (2, 1).
TEST_F(Drawing, AFocusedViewWhoseCursorIsCoveredHidesTheCursor) {
  auto* v = Put(new Probe(TRect(0, 0, 10, 3), 'a'));
  v->Options |= ofSelectable;
  v->Select();
  v->ShowCursor();
  v->SetCursor(2, 1);
  EXPECT_EQ(CursorShape, 1);
  EXPECT_EQ(CursorX, 2);
  EXPECT_EQ(CursorY, 1);
  v->BlockCursor();
  EXPECT_EQ(CursorShape, 2);
  Put(new Probe(TRect(1, 1, 5, 2), 'c'));
  v->ResetCursor();
  EXPECT_EQ(CursorShape, 0);
}

struct ColorCase {
  const char* What;
  std::string Palette;  // the probe's byte palette; empty: the word palette below
  uint16_t Color;
  uint8_t Want;
};

// A colour is a 1-based index into the view's palette, and the entry found there is an index into
// the next palette up. Colour 1 finds 0x08, which selects entry 8 of the application palette, at
// offset 7. A value above 255 goes to the extended palette instead, less 256: 258 is its entry 2.
TEST_F(Drawing, ColoursMapUpTheOwnerChain) {
  App->Palette = DefaultMainPalette(pkColor);
  ExtPalette(pkColor)[1] = 0x5E;  // extended entry 2
  // The length is given because the middle byte is zero and would end a plain C string after one
  // character.
  const std::string p("\x08\x00\x10", 3);
  const ColorCase cases[] = {
      {"through the application palette", p, 1, static_cast<uint8_t>(DefaultMainPalette(pkColor)[7])},
      {"third entry", p, 3, static_cast<uint8_t>(DefaultMainPalette(pkColor)[15])},
      {"beyond the view's palette", p, 4, ErrorAttr},
      {"a zero entry", p, 2, ErrorAttr},
      {"no colour", p, 0, ErrorAttr},
      {"above 255: the extended palette", p, 258, 0x5E},
      {"beyond the extended palette", p, 256 + 63, ErrorAttr},
  };
  auto* v = Put(new Probe(TRect(0, 0, 1, 1), ' '));
  for (const ColorCase& c : cases) {
    v->Pal = c.Palette;
    EXPECT_EQ(v->MapColor(c.Color), c.Want) << c.What;
  }
  // A word palette leads into the extended palette through the byte
  // palette above it.
  struct WordProbe : Probe {
    using Probe::Probe;
    TPalette GetPalette() override { return Words; }
    // Entry 1 leads to extended entry 1 and entry 2 to extended entry 2, the 0x5E set above. Entry
    // 3 is zero and colour 4 has no entry, and both give the error attribute.
    std::array<uint16_t, 3> Words{257, 258, 0};
  };
  auto* w = Put(new WordProbe(TRect(0, 0, 1, 1), ' '));
  EXPECT_EQ(w->MapColor(2), 0x5E);
  EXPECT_EQ(w->MapColor(3), ErrorAttr);
  EXPECT_EQ(w->MapColor(4), ErrorAttr);
  // Each byte of the pair is mapped by itself and keeps its place: 01 in the high byte, 02 in the
  // low one.
  EXPECT_EQ(w->MapCPair(0x0102), (static_cast<uint8_t>(DefaultExtPalette(pkColor)[0]) << 8) | 0x5E);
  // This pair is split into 16-bit halves, and they index the application palette directly. Colour
  // 1 gives its first byte, 0x0A; through the probe's own palette it would have given entry 8.
  EXPECT_EQ(v->GetAppColor(0x20001), (static_cast<uint8_t>(App->Palette[1]) << 8) | 0x0A);
  EXPECT_EQ(v->GetAppColor(0), ErrorAttr);
  EXPECT_EQ(v->GetAppColor(254), ErrorAttr);
}

TEST_F(Drawing, AnIndexOutsideThePaletteDrawsTheErrorAttribute) {
  auto* v = new Probe(TRect(0, 0, 4, 1), 'e');
  // Set before `Put`, so that the first drawing already uses the bad index.
  v->DrawColor = 2;
  Put(v);
  EXPECT_EQ(Con.AttrAt(0, 0), 0xCF);
  EXPECT_EQ(Con.AttrAt(3, 0), 0xCF);
}

TEST(PaletteDefaults, EveryKindFillsBothPalettes) {
  for (uint8_t k = 0; k < 3; ++k) {
    EXPECT_EQ(DefaultMainPalette(k).size(), kMainPaletteSize);
    EXPECT_EQ(DefaultExtPalette(k).size(), kExtPaletteSize);
    // A zero attribute would map as "no colour".
    EXPECT_EQ(DefaultMainPalette(k).view().find('\0'), std::string_view::npos) << int(k);
  }
  EXPECT_EQ(DefaultMainPalette(pkColor).view().substr(0, 8), "\x0A\x70\x78\x71\x30\x38\x31\x07");
  EXPECT_EQ(DefaultMainPalette(pkBlackWhite).view().substr(0, 8), "\x70\x70\x78\x7F\x07\x07\x0F\x07");
  EXPECT_EQ(DefaultMainPalette(pkMonochrome).view().substr(0, 8), "\x70\x07\x07\x0F\x70\x70\x70\x07");
  EXPECT_EQ(DefaultExtPalette(pkMonochrome).substr(0, 8), "\x08\x0F\x0F\x0F\x0F\x0F\x0F\x01");
  EXPECT_EQ(GrayDialogPalette.size(), kDialogPaletteSize);
  EXPECT_EQ(static_cast<uint8_t>(GrayDialogPalette[55]), 87);
  // The first entry leads into the extended palette while the tenth is the same as in the gray
  // palette.
  EXPECT_EQ(DialogPalette1[0], kExtPaletteBase + epDialog1);
  EXPECT_EQ(DialogPalette1[9], GrayDialogPalette[9]);
}

// A terminal of more than 32,768 cells and views wider than 512 columns.
class WideScreen : public ViewTest {
 protected:
  // 700 * 60 is 42,000 cells or 84,000 bytes, more than a signed 16-bit cell index or an unsigned
  // 16-bit byte offset can hold.
  WideScreen() : ViewTest(700, 60) {}
};

TEST_F(WideScreen, WideViewsAndLargeScreensDrawWhole) {
  auto* v = Put(new Probe(TRect(0, 0, 1, 1), 'w'));
  TRect r(0, 0, 700, 60);
  v->ChangeBounds(r);
  EXPECT_EQ(Con.CharAt(699, 59), 'w');
  EXPECT_EQ(Con.CharAt(600, 0), 'w');
  // The count of 650 fills columns 0 to 649, so column 650 must still show the view's own
  // character.
  v->WriteChar(0, 0, 'c', 1, 650);
  EXPECT_EQ(Con.CharAt(649, 0), 'c');
  EXPECT_EQ(Con.CharAt(650, 0), 'w');
  EXPECT_EQ(Framework.ShownScreen.size(), 700u * 60 * 2);
  // The shown copy follows the screen when it shrinks.
  Con.Resize(100, 30);
  // The new console size has to be read before the application and the view are given bounds that
  // match it.
  ReadScreenMode();
  TRect small(0, 0, 100, 30);
  App->ChangeBounds(small);
  v->ChangeBounds(small);
  v->Ch = 's';
  v->DrawView();
  EXPECT_EQ(Con.CharAt(99, 29), 's');
  EXPECT_EQ(Framework.ShownScreen.size(), 100u * 30 * 2);
}

}  // namespace
}  // namespace qor
