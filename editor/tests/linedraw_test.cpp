// Box-line drawing through the dispatcher's keys on the headless console:
// drawing, joining, crossing, erasing and one Undo per key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/install.h"
#include "editor/linedraw.h"
#include "editor/tests/editorkit.h"
#include "editor/undo.h"
#include "platform/console_headless.h"
#include "platform/keycodes.h"

namespace qor {
namespace {

using V = std::vector<std::string>;

constexpr uint16_t kShift = 0x02, kCtrl = 0x04;

class LineDraw : public testing::Test {
 protected:
  void SetUp() override {
    Con.Install();
    InstallEditorFileLayer();
  }

  TEditor* Make(const V& Text, TPoint At, int32_t Mode = 1) {
    TEditor* e = test::NewEditor(Text);
    e->LineDrawMode = Mode;
    e->CurPos = At;
    return e;
  }
  void Press(TEditor& E, uint32_t Code, uint16_t Shift) {
    Con.Shift(Con.Now(), Shift);
    TEvent ev;
    ev.What = evKeyDown;
    ev.Key.KeyCode = Code;
    HandleEditorEvent(E, ev);
  }
  static V Text(TEditor& E) {
    E.SetCurrentLine(-1);
    return test::LinesOf(E);
  }

  os::HeadlessConsole Con;
};

TEST_F(LineDraw, DrawsJoinsAndTurns) {
  Owned<TEditor> e(Make({""}, {0, 0}));
  for (int i = 0; i < 3; ++i) Press(*e, os::kbShiftRight, kShift);
  EXPECT_EQ(Text(*e), V{"\xC4\xC4\xC4"});
  EXPECT_EQ(e->CurPos, (TPoint{3, 0}));

  // The turn: left and down arms; down from the last line appends.
  Owned<TEditor> t(Make({""}, {0, 0}));
  Press(*t, os::kbShiftRight, kShift);
  Press(*t, os::kbShiftDown, kShift);
  EXPECT_EQ(Text(*t), (V{"\xC4\xBF", ""}));
  EXPECT_EQ(t->CurPos, (TPoint{1, 1}));
  EXPECT_EQ(t->DrawDirection, 0);

  // A step back the way the line came changes nothing.
  Owned<TEditor> b(Make({""}, {0, 0}));
  Press(*b, os::kbShiftRight, kShift);
  Press(*b, os::kbShiftLeft, kShift);
  EXPECT_EQ(Text(*b), V{"\xC4"});
  EXPECT_EQ(b->CurPos, (TPoint{0, 0}));
  EXPECT_EQ(b->DrawDirection, 1);

  // Beyond the line's end the line is padded up to the cursor.
  Owned<TEditor> p(Make({"ab"}, {5, 0}));
  Press(*p, os::kbShiftRight, kShift);
  EXPECT_EQ(Text(*p), V{"ab   \xC4"});
}

TEST_F(LineDraw, Crossings) {
  struct Case {
    int32_t Mode;
    char Vertical, Crossing;
  };
  for (const Case& c : {Case{1, '\xBA', '\xD7'}, Case{2, '\xB3', '\xD8'}}) {
    const std::string v = std::string(" ") + c.Vertical;
    Owned<TEditor> e(Make({v, v, v}, {0, 1}, c.Mode));
    for (int i = 0; i < 3; ++i) Press(*e, os::kbShiftRight, kShift);
    const char h = c.Mode == 1 ? '\xC4' : '\xCD';
    EXPECT_EQ(Text(*e), (V{v, std::string{h, c.Crossing, h}, v})) << c.Mode;
  }
}

TEST_F(LineDraw, MovingOnly) {
  // Neither Shift nor Ctrl: the cursor moves, down from the last line
  // appends, the next drawing step has no back arm.
  Owned<TEditor> e(Make({"x"}, {0, 0}));
  Press(*e, os::kbDown, 0);
  EXPECT_EQ(Text(*e), (V{"x", ""}));
  EXPECT_EQ(e->CurPos, (TPoint{0, 1}));
  EXPECT_EQ(e->DrawDirection, -1);
  // Up from the first line and left from column 0 stay put.
  Press(*e, os::kbUp, 0);
  Press(*e, os::kbUp, 0);
  Press(*e, os::kbLeft, 0);
  EXPECT_EQ(e->CurPos, (TPoint{0, 0}));
}

TEST_F(LineDraw, ErasingTrimsJunctionsOnly) {
  // The cursor below a cross: the cross loses its down arm.
  Owned<TEditor> e(Make({" \xC5", " x"}, {1, 1}));
  Press(*e, os::kbCtrlRight, kCtrl);
  EXPECT_EQ(Text(*e), (V{" \xC1", ""}));
  // Straight lines and corners keep their arm.
  for (char keep : {'\xC4', '\xBF'}) {
    Owned<TEditor> k(Make({std::string(" ") + keep, ""}, {1, 1}));
    Press(*k, os::kbCtrlRight, kCtrl);
    EXPECT_EQ(Text(*k)[0], std::string(" ") + keep);
  }
}

TEST_F(LineDraw, OneUndoPerKey) {
  const V cross = {" \xC5", "\xC5\xC5\xC5", " \xC5"};
  Owned<TEditor> e(Make(cross, {1, 1}));
  Press(*e, os::kbCtrlRight, kCtrl);
  EXPECT_EQ(Text(*e), (V{" \xC1", "\xB4 \xC3", " \xC2"}));
  Undo(*e);
  EXPECT_EQ(Text(*e), cross);

  // Shift+End draws to the view's right edge in one key; Undo takes back
  // every cell and the line the steps appended.
  Owned<TEditor> w(Make({"abc"}, {0, 0}));
  w->Size = {10, 5};
  Press(*w, os::kbShiftEnd, kShift);
  EXPECT_EQ(Text(*w), V{std::string(9, '\xC4')});
  Press(*w, os::kbShiftDown, kShift);
  EXPECT_EQ(Text(*w).size(), 2u);
  Undo(*w);
  Undo(*w);
  EXPECT_EQ(Text(*w), V{"abc"});
}

TEST(BoxLines, RemoveArm) {
  struct Case {
    uint8_t Ch, Arm;
    bool Removed;
    uint8_t After;
  };
  for (const Case& c : {Case{0xCE, kArmUp, true, 0xCB}, Case{0xD8, kArmLeft, true, 0xC6},
                        Case{0xC2, kArmUp, false, 0xC2}, Case{0xC4, kArmLeft, false, 0xC4},
                        Case{'a', kArmLeft, false, 'a'}, Case{0xB9, kArmLeft, true, 0xBA}}) {
    uint8_t ch = c.Ch;
    EXPECT_EQ(RemoveArm(ch, c.Arm), c.Removed) << int(c.Ch);
    EXPECT_EQ(ch, c.After) << int(c.Ch);
  }
  // The joining sets follow the tables: the single left set.
  std::string left;
  for (int ch = 0; ch < 256; ++ch)
    if (JoinsTowards(static_cast<uint8_t>(ch), kArmLeft, false)) left += static_cast<char>(ch);
  EXPECT_EQ(left, "\xB4\xB6\xB7\xBD\xBF\xC1\xC2\xC4\xC5\xD0\xD2\xD7\xD9");
}

}  // namespace
}  // namespace qor
