// The screen text grabber.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/seams.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "shell/gadgets/grabber.h"
#include "shell/tests/appkit.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"

namespace qor {
namespace {

using test::AppTest;

class GrabTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Boxes() = 0;
    CoreSeams.Ui.MessageBox = [](std::string_view, std::span<const FmtArg>, uint32_t Options) {
      ++Boxes();
      return DefaultBoxAnswer(Options);
    };
    UiSeams.Panels.KeptLines = {"before"};
    Run(50);
  }
  static int& Boxes() {
    static int n = 0;
    return n;
  }
  // The grab of Alt+Shift+Ins on the rectangle (Ax, Ay)-(Bx, By), then the
  // keys; the run ends after them.
  void Grab(TPoint A, TPoint B) {
    GrabState.A = A;
    GrabState.B = B;
    Key(1, os::PcKey::Insert, os::kModAlt | os::kModShift);
  }
  const std::vector<std::string>& Clipboard() { return UiSeams.Panels.KeptLines; }
};

TEST_F(GrabTest, EnterCopiesTheRowsOfTheRectangle) {
  Grab({2, 0}, {7, 2});
  Key(20, os::PcKey::Enter);
  Run(100);
  EXPECT_EQ(Clipboard(), (std::vector<std::string>{"=  Fi", std::string(5, '\xB0')}));
  EXPECT_FALSE(GrabState.Running);
  EXPECT_EQ(Boxes(), 1);  // the hint
}

TEST_F(GrabTest, EscLeavesTheClipboardAndTheHintComesOnce) {
  Grab({0, 0}, {1, 1});
  Key(20, os::PcKey::Esc);
  Run(100);
  EXPECT_EQ(Clipboard(), std::vector<std::string>{"before"});
  Grab({0, 0}, {1, 1});
  Key(20, os::PcKey::Esc);
  Run(100);
  EXPECT_EQ(Boxes(), 1);
}

TEST_F(GrabTest, ASecondGrabDoesNothing) {
  GrabState.Running = true;
  GrabScreen(true);  // would run and ask for keys that never come
  EXPECT_EQ(Boxes(), 0);
  EXPECT_EQ(Clipboard(), std::vector<std::string>{"before"});
}

// The keys move and size the rectangle; pushed past an edge it keeps its
// size.
TEST_F(GrabTest, TheKeysMoveAndSizeTheRectangle) {
  const struct {
    const char* What;
    TPoint A, B;
    std::vector<std::pair<os::PcKey, uint8_t>> Keys;
    TPoint WantA, WantB;
  } cases[] = {
      {"past the right edge", {70, 5}, {78, 6}, {{os::PcKey::Right, 0}, {os::PcKey::Right, 0}, {os::PcKey::Right, os::kModCtrl}},
       {72, 5}, {80, 6}},
      {"past the bottom", {0, 20}, {3, 24}, {{os::PcKey::Down, os::kModCtrl}}, {0, 21}, {3, 25}},
      {"to the right and left edges", {10, 3}, {14, 4}, {{os::PcKey::End, 0}}, {76, 3}, {80, 4}},
      {"to the top", {10, 3}, {14, 5}, {{os::PcKey::PgUp, 0}}, {10, 0}, {14, 2}},
      {"Shift sizes", {10, 3}, {14, 5}, {{os::PcKey::Right, os::kModShift}, {os::PcKey::Down, os::kModShift | os::kModCtrl}},
       {10, 3}, {15, 9}},
      {"not below one cell", {10, 3}, {14, 5}, {{os::PcKey::Left, os::kModShift | os::kModCtrl}, {os::PcKey::Up, os::kModShift}},
       {10, 3}, {11, 4}},
      {"Shift+End and Shift+Home", {10, 3}, {14, 5}, {{os::PcKey::End, os::kModShift}}, {10, 3}, {80, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Grab(c.A, c.B);
    int64_t at = 10;
    for (const auto& [k, mods] : c.Keys) Key(at += 10, k, mods);
    Key(at + 10, os::PcKey::Esc);
    Run(at + 50);
    EXPECT_EQ(GrabState.A.X, c.WantA.X);
    EXPECT_EQ(GrabState.A.Y, c.WantA.Y);
    EXPECT_EQ(GrabState.B.X, c.WantB.X);
    EXPECT_EQ(GrabState.B.Y, c.WantB.Y);
  }
}

// Inside the rectangle the colours are inverted without blink; black on
// black shows as light grey.
TEST_F(GrabTest, TheRectangleShowsInvertedColours) {
  ScreenBuffer[5 * 80 + 10] = static_cast<TDrawCell>('x' | 0x7F << 8);
  ScreenBuffer[5 * 80 + 11] = static_cast<TDrawCell>('y' | 0x9F << 8);
  const auto outside = static_cast<uint8_t>(ScreenBuffer[5 * 80 + 12] >> 8);
  Grab({10, 5}, {12, 6});
  uint8_t attrs[3] = {};
  Watch([&] {
    if (GrabState.Running) attrs[0] = Con.AttrAt(10, 5), attrs[1] = Con.AttrAt(11, 5), attrs[2] = Con.AttrAt(12, 5);
  });
  Key(20, os::PcKey::Enter);
  Run(100);
  EXPECT_EQ(attrs[0], 0x07);
  EXPECT_EQ(attrs[1], 0x60);  // 0x9F: blink off, colours inverted
  EXPECT_EQ(attrs[2], outside);
  EXPECT_EQ(Clipboard(), std::vector<std::string>{"xy"});
}

// The screen changes size during the grab: the grabber keeps to its own
// copy of the screen and to the smaller of the two.
TEST_F(GrabTest, AResizeDuringTheGrabIsHarmless) {
  TPoint size{40, 10};
  bool resized = false;
  Watch([&] {
    if (GrabState.Running && !resized) Con.Resize(size.X, size.Y), resized = true;
  });
  Grab({0, 20}, {20, 25});
  Key(20, os::PcKey::Right);
  Key(30, os::PcKey::Enter);
  Run(100);
  EXPECT_EQ(App->Size.X, 40);
  ASSERT_EQ(Clipboard().size(), 5u);  // rows 5-9 of the copy
  for (const std::string& line : Clipboard()) EXPECT_EQ(line, std::string(20, '\xB0'));
  EXPECT_EQ(GrabState.A.X, 1);
  EXPECT_EQ(GrabState.B.Y, 10);
  // Grown: the rectangle stays on the 40 x 10 copy the grab began with.
  size = {120, 40};
  resized = false;
  Grab({0, 0}, {10, 2});
  Key(20, os::PcKey::End, os::kModShift);
  Key(30, os::PcKey::PgDn, os::kModShift);
  Key(40, os::PcKey::Enter);
  Run(100);
  EXPECT_EQ(App->Size.X, 120);
  EXPECT_EQ(GrabState.B.X, 40);
  EXPECT_EQ(GrabState.B.Y, 10);
  ASSERT_EQ(Clipboard().size(), 10u);
  EXPECT_EQ(Clipboard()[9].substr(0, 6), " QOR \xB3");
}

// With System Setup SysSetupOptions 1 a left press with Shift held grabs
// by the mouse: the drag spans the rectangle, still holding Shift at the
// release copies it.
TEST_F(GrabTest, ALeftPressWithTheModifierGrabsByTheMouse) {
  Con.Shift(Con.Now() + 1, os::kShLeftShift);
  Press(5, 2, 0);
  Con.Mouse(Con.Now() + 10, 6, 1, os::kMouB1Move);
  Con.Mouse(Con.Now() + 20, 6, 1, 0);
  Run(100);
  EXPECT_EQ(Clipboard(), (std::vector<std::string>{"=  Fi", std::string(5, '\xB0')}));
  // Let go of Shift first: nothing is copied.
  UiSeams.Panels.KeptLines = {"before"};
  Press(5, 2, 0);
  Con.Shift(Con.Now() + 8, 0);
  Con.Mouse(Con.Now() + 10, 6, 1, os::kMouB1Move);
  Con.Mouse(Con.Now() + 20, 6, 1, 0);
  Run(100);
  EXPECT_EQ(Clipboard(), std::vector<std::string>{"before"});
}

TEST(GrabModifier, FollowsTheSetting) {
  const struct {
    uint16_t Setting;
    uint8_t Shift;
    bool Grabs;
  } cases[] = {
      {1, kbLeftShift, true},  {1, kbRightShift, true}, {1, kbLeftShift | kbRightShift, true},
      {1, kbCtrlShift, false}, {1, kbLeftShift | kbCtrlShift, false}, {1, 0, false},
      {2, kbCtrlShift, true},  {2, kbLeftShift, false}, {2, kbCtrlShift | kbAltShift, false},
      {2, kbCtrlShift | 0x20, true},  // Num Lock does not count
      {0, kbLeftShift, false}, {3, kbCtrlShift, false},
  };
  const uint16_t saved = MiscSetup.SysSetupOptions;
  for (const auto& c : cases) {
    MiscSetup.SysSetupOptions = c.Setting;
    EXPECT_EQ(GrabModifierHeld(c.Shift), c.Grabs) << c.Setting << " " << int(c.Shift);
  }
  MiscSetup.SysSetupOptions = saved;
}

}  // namespace
}  // namespace qor
