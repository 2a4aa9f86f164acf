// The mouse rulers on the headless console: they follow the mouse while
// its button is held, number their cells (marked every tenth, or every
// sixteenth in hexadecimal), flip their radix on a double click, and leave
// nothing behind when the button is released or a key is pressed.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "shell/tests/appkit.h"
#include "tools/calculator/rulers.h"
#include "tools/install.h"
#include "ui/screen/drivers.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor::tools {
namespace {

class Rulers : public qor::test::AppTest {
 protected:
  Rulers() : AppTest(300, 40) {}
  void SetUp() override {
    InstallToolSeams();
    AppTest::SetUp();
    // What the screen showed the last time the rulers were up.
    Watch([this] {
      if (!Showing()) return;
      for (int y = 0; y < Con.Rows(); ++y) {
        Shot[y].clear();
        for (int x = 0; x < Con.Cols(); ++x) Shot[y] += static_cast<char>(Con.CharAt(x, y));
      }
      for (int x = 0; x < Con.Cols(); ++x) ShotAttr[x] = Con.AttrAt(x, ShotRow);
    });
  }
  static bool Showing() {
    return Framework.Application->FirstThat([](TView* V) { return dynamic_cast<TRulerView*>(V) != nullptr; });
  }
  // The press that starts the rulers.
  static TEvent Down(int X, int Y, bool Double) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = mbRightButton;
    e.Mouse.Double = Double ? 1 : 0;
    e.Mouse.Where = TPoint{X, Y};
    return e;
  }
  // The colours of a ruler's cells.
  static uint8_t Colour(int Index) {
    auto* probe = new TRulerView(TRect(0, 0, 1, 1), false);
    Framework.Application->Insert(probe);
    const auto c = static_cast<uint8_t>(probe->GetColor(static_cast<uint16_t>(Index)));
    FreeObject(probe);
    return c;
  }
  char At(int X, int Y) const { return Shot[Y][static_cast<std::size_t>(X)]; }

  std::string Shot[40];
  uint8_t ShotAttr[300] = {};
  int ShotRow = 0;
};

TEST_F(Rulers, FollowTheMouseUntilTheButtonIsReleased) {
  const uint8_t plain = Colour(1), marked = Colour(2);
  ASSERT_NE(plain, marked);
  ShotRow = 6;
  Press(20, 11, 5, os::kMouB2);
  Press(40, 12, 6, os::kMouB2);
  Press(60, 12, 6, 0);
  TEvent down = Down(10, 5, false);
  ShowMouseRulers(down);
  // The last picture: both rulers from (12, 6).
  EXPECT_EQ(Shot[6].substr(12, 12), "123456789112");
  EXPECT_EQ(At(21, 6), '1');
  EXPECT_EQ(ShotAttr[21], marked);
  EXPECT_EQ(ShotAttr[20], plain);
  EXPECT_EQ(At(111, 6), '0');  // the 100th cell
  EXPECT_EQ(ShotAttr[111], marked);
  EXPECT_EQ(At(12, 15), '1');  // the 10th row of the column
  EXPECT_EQ(At(12, 14), '9');
  // Nothing of them is left, and one pointer move is asked for.
  EXPECT_FALSE(Showing());
  EXPECT_TRUE(PendingPointerMove);
  EXPECT_FALSE(RulerHex);
}

TEST_F(Rulers, ADoubleClickFlipsTheRadixForLaterRulers) {
  const uint8_t marked = Colour(2);
  ShotRow = 5;
  Press(10, 10, 5, os::kMouB2);
  Press(20, 10, 5, 0);
  TEvent down = Down(10, 5, true);
  ShowMouseRulers(down);
  EXPECT_TRUE(RulerHex);
  EXPECT_EQ(Shot[5].substr(10, 17), "123456789ABCDEF11");
  EXPECT_EQ(ShotAttr[25], marked);  // the 16th: a marked 1
  EXPECT_EQ(At(265, 5), '0');       // the 256th: a marked 0
  EXPECT_EQ(ShotAttr[265], marked);
  EXPECT_EQ(At(266, 5), '1');
  // A later plain press keeps hexadecimal; a key ends the rulers too.
  ShotRow = 1;
  Press(10, 1, 1, os::kMouB2);
  Key(20, os::PcKey::A);
  down = Down(1, 1, false);
  ShowMouseRulers(down);
  EXPECT_TRUE(RulerHex);
  EXPECT_EQ(Shot[1].substr(1, 3), "123");
  EXPECT_FALSE(Showing());
}

TEST_F(Rulers, ARightClickOnTheTopLeftCellShowsThem) {
  ShotRow = 0;
  Press(0, 0, 0, os::kMouB2);
  Press(30, 0, 0, 0);
  Run(200);
  EXPECT_EQ(Shot[0].substr(0, 10), "1234567891");
  EXPECT_EQ(Shot[9].substr(0, 1), "1");
  EXPECT_FALSE(Showing());
}

}  // namespace
}  // namespace qor::tools
