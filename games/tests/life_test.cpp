// Life: opened through its executor row whatever the games bit says; the
// rules on the inner cells with the border as it is, the mouse's toggles,
// and the timer only while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "games/board/life.h"
#include "games/tests/boardkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr uint32_t cmLife = 17119;

class Life : public test::BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    SystemSetup.Advanced &= ~0x10;  // Life opens without the games bit
    Exec(cmLife);
    auto* w = Framework.Desktop->Current ? dynamic_cast<TLifeWindow*>(Framework.Desktop->Current) : nullptr;
    ASSERT_NE(w, nullptr);
    B = w->Board;
    Message(B, evCommand, cmLifeClear, nullptr);
  }
  void Set(std::initializer_list<std::pair<int, int>> Cells) {
    for (const auto& [x, y] : Cells) B->At(x, y) = 1;
  }
  int Alive() const { return static_cast<int>(std::count(B->Cells.begin(), B->Cells.end(), 1)); }
  // A mouse event of class What at the board's local point (X, Y).
  void Mouse(uint32_t What, int X, int Y) {
    TEvent e;
    e.What = What;
    e.Mouse.Buttons = mbLeftButton;
    B->MakeGlobal(TPoint{X, Y}, e.Mouse.Where);
    B->HandleEvent(e);
  }
  bool Timed() const {
    const auto& t = Framework.TimerViews;
    return std::find(t.begin(), t.end(), B) != t.end();
  }
  TLifeBoard* B = nullptr;
};

TEST_F(Life, ABlinkerAlternatesOnEveryTick) {
  Set({{10, 10}, {11, 10}, {12, 10}});
  EXPECT_FALSE(Timed());
  Message(B, evCommand, cmLifeStart, nullptr);
  EXPECT_TRUE(Timed());
  for (int tick = 0; tick < 4; ++tick) {
    B->Update();
    const bool vertical = tick % 2 == 0;
    EXPECT_EQ(Alive(), 3);
    EXPECT_EQ(B->At(11, 9), vertical ? 1 : 0) << tick;
    EXPECT_EQ(B->At(11, 11), vertical ? 1 : 0) << tick;
    EXPECT_EQ(B->At(10, 10), vertical ? 0 : 1) << tick;
  }
  // Stopped, it neither steps nor keeps a timer.
  Message(B, evCommand, cmLifeStop, nullptr);
  EXPECT_FALSE(Timed());
  B->Update();
  EXPECT_EQ(B->At(10, 10), 1);
  EXPECT_EQ(B->At(11, 9), 0);
}

TEST_F(Life, TheBorderKeepsWhatItHoldsAndItsLivingCellsCount) {
  // A glider into the bottom-right corner: nothing grows into the border.
  Set({{120, 40}, {121, 41}, {119, 42}, {120, 42}, {121, 42}});
  B->Running = true;
  for (int i = 0; i < 200; ++i) B->Step();
  for (int x = 1; x <= TLifeBoard::kWidth; ++x) EXPECT_EQ(B->At(x, 1) + B->At(x, 50), 0) << x;
  for (int y = 1; y <= TLifeBoard::kHeight; ++y) EXPECT_EQ(B->At(1, y) + B->At(132, y), 0) << y;
  // A border cell set by a drag past the left edge lives on and is the
  // third neighbour of a cell that is born.
  Message(B, evCommand, cmLifeClear, nullptr);
  Mouse(evMouseAuto, -1, 8);  // cell (1, 10)
  ASSERT_EQ(B->At(1, 10), 1);
  Set({{3, 9}, {3, 11}});
  B->Step();
  EXPECT_EQ(B->At(2, 10), 1);
  EXPECT_EQ(B->At(1, 10), 1);
}

TEST_F(Life, ADragTogglesEachNewlyEnteredCellOnce) {
  Mouse(evMouseDown, 5, 5);
  EXPECT_EQ(B->At(7, 7), 1);
  Mouse(evMouseAuto, 5, 5);
  EXPECT_EQ(B->At(7, 7), 1);
  Mouse(evMouseAuto, 6, 5);
  Mouse(evMouseAuto, 6, 5);
  EXPECT_EQ(B->At(8, 7), 1);
  EXPECT_EQ(Alive(), 2);
  // Back over the first cell: entered anew, toggled again.
  Mouse(evMouseAuto, 5, 5);
  EXPECT_EQ(B->At(7, 7), 0);
}

TEST_F(Life, AnAutoRepeatOutsideTheBoardChangesNothing) {
  Set({{20, 20}});
  const std::vector<uint8_t> before = B->Cells;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-2, 3}, {-5, 3}, {3, -2}, {-3, -3}, {131, 3}, {3, 49}})
    Mouse(evMouseAuto, x, y);
  EXPECT_EQ(B->Cells, before);
}

TEST_F(Life, EveryCommandOpensAnotherWindow) {
  Exec(cmLife);
  Exec(cmLife);
  EXPECT_EQ(CountWindows<TLifeWindow>(), 3);
}

}  // namespace
}  // namespace qor
