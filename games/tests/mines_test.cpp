// Minesweeper: the window run modally through its executor row (its keys,
// its sizes, quitting), and the field's rules on fields set up by hand (the
// safe neighbours of the first opening, the flood fill, the win).
#include <gtest/gtest.h>

#include <queue>
#include <string>
#include <vector>

#include "games/board/mines.h"
#include "games/common/gamekit.h"
#include "games/tests/boardkit.h"
#include "platform/keycodes.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr uint32_t cmMines = 17069;

class Mines : public test::BoardTest {
 protected:
  // The field of the window that runs now.
  static TMinesField* Running() {
    auto* w = dynamic_cast<TMinesWindow*>(Framework.TopView);
    return w ? w->Field : nullptr;
  }
  // A field of its own, out of any window, on a game of the size given.
  TMinesField* NewField(int W, int H, int N) {
    Field = new TMinesField(TRect(0, 0, W, H));
    Field->NewGame(W, H, N);
    return Field;
  }
  void TearDown() override {
    FreeObject(Field);
    BoardTest::TearDown();
  }
  TMinesField* Field = nullptr;
};

TEST_F(Mines, EscWhilePlayingSaysYouQuittedAndEndsTheRun) {
  Press(os::PcKey::Esc);
  Exec(cmMines);
  EXPECT_EQ(BoxTextsShown(), std::vector<std::string>{"\x03You quitted!"});
  EXPECT_EQ(dynamic_cast<TMinesWindow*>(Framework.TopView), nullptr);
}

TEST_F(Mines, TheSizeKeysStartAGameOfTheirSizeAndTheFrameNamesIt) {
  bool checked = false;
  Then([&] {
    TMinesField* f = Running();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Width, 9);
    EXPECT_EQ(f->MineCount, 10);
  });
  Press(os::PcKey::D3);
  Then([&] {
    TMinesField* f = Running();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::make_pair(int{f->Width}, int{f->Height}), std::make_pair(30, 16));
    EXPECT_EQ(f->MineCount, 99);
    EXPECT_EQ(f->Size.X, 30);
    EXPECT_EQ(PStrView(WindowOf(f)->Info), "16x30");
    checked = true;
  });
  Press(os::PcKey::Q);
  Exec(cmMines);
  EXPECT_TRUE(checked);
}

TEST_F(Mines, AFlaggedCellOpens) {
  Press(os::PcKey::F);
  Then([&] { EXPECT_EQ(Running()->Shown[1][1], TMinesField::kFlagged); });
  Press(os::PcKey::Space);
  Then([&] {
    const uint8_t s = Running()->Shown[1][1];
    EXPECT_TRUE(s == TMinesField::kOpened || s == TMinesField::kShownMine) << int{s};
    EXPECT_FALSE(Running()->FirstMove);
  });
  Press(os::PcKey::Esc);
  Exec(cmMines);
}

TEST_F(Mines, TheFirstOpenedCellsNeighboursNeverHoldAMine) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Rand.Reseed(seed);
    const int size = static_cast<int>(seed % 4);
    static constexpr int kW[4] = {9, 16, 30, 70}, kH[4] = {9, 16, 16, 20}, kN[4] = {10, 40, 99, 250};
    NewField(kW[size], kH[size], kN[size]);
    Field->CurX = static_cast<int32_t>(seed * 7 % kW[size]) + 1;
    Field->CurY = static_cast<int32_t>(seed * 3 % kH[size]) + 1;
    Field->PlaceMines();
    int mines = 0;
    for (int x = 1; x <= kW[size]; ++x)
      for (int y = 1; y <= kH[size]; ++y) mines += Field->Mines[x][y] == TMinesField::kMine;
    ASSERT_EQ(mines, kN[size]) << seed;
    for (const auto& [x, y] : Field->Neighbours(Field->CurX, Field->CurY))
      ASSERT_EQ(Field->Mines[x][y], TMinesField::kNoMine) << "seed " << seed << " at " << x << "," << y;
    FreeObject(Field);
    Field = nullptr;
  }
}

TEST_F(Mines, TheFloodFillOpensEveryReachableCellAndItsRing) {
  NewField(70, 20, 5);
  for (int x = 1; x <= 70; ++x)
    for (int y = 1; y <= 20; ++y) Field->Mines[x][y] = TMinesField::kNoMine;
  // A wall of mines with a gap, so the fill goes round it, and a flag in
  // its way.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{30, 1}, {30, 2}, {30, 4}, {60, 18}, {5, 19}})
    Field->Mines[x][y] = TMinesField::kMine;
  Field->MineCount = 5;
  Field->Shown[40][10] = TMinesField::kFlagged;
  Field->OpenCell(1, 1);
  // The reference: the cells without adjacent mines reachable from (1, 1),
  // and every neighbour of them.
  bool zero[71][21] = {}, want[71][21] = {};
  std::queue<std::pair<int, int>> q;
  q.push({1, 1});
  zero[1][1] = true;
  while (!q.empty()) {
    const auto [x, y] = q.front();
    q.pop();
    want[x][y] = true;
    for (const auto& [nx, ny] : Field->Neighbours(x, y)) {
      want[nx][ny] = true;
      if (!zero[nx][ny] && Field->CountAround(nx, ny) == 0 && Field->Mines[nx][ny] != TMinesField::kMine) {
        zero[nx][ny] = true;
        q.push({nx, ny});
      }
    }
  }
  std::vector<std::pair<int, int>> closed;
  for (int x = 1; x <= 70; ++x)
    for (int y = 1; y <= 20; ++y) {
      ASSERT_EQ(Field->Shown[x][y] == TMinesField::kOpened, want[x][y]) << x << "," << y;
      if (!want[x][y] && Field->Mines[x][y] != TMinesField::kMine) closed.emplace_back(x, y);
    }
  // Only the cells beside no empty cell stay covered: the gap in the wall
  // and the one under the mine on the bottom edge.
  EXPECT_EQ(closed, (std::vector<std::pair<int, int>>{{5, 20}, {30, 3}}));
  EXPECT_EQ(Field->Evaluate(), TMinesField::kPlaying);
}

TEST_F(Mines, TheGameIsWonOnlyWhenEverySafeCellIsOpenFlagsOrNot) {
  NewField(9, 9, 2);
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) Field->Mines[x][y] = TMinesField::kNoMine;
  Field->Mines[9][9] = Field->Mines[9][1] = TMinesField::kMine;
  // Both mines flagged, every safe cell but one open: still playing.
  Field->Shown[9][9] = Field->Shown[9][1] = TMinesField::kFlagged;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y)
      if (Field->Mines[x][y] == TMinesField::kNoMine && !(x == 5 && y == 5)) Field->Shown[x][y] = TMinesField::kOpened;
  EXPECT_EQ(Field->Evaluate(), TMinesField::kPlaying);
  // Flagging the last safe cell does not win; opening it does, flags on
  // the mines or not.
  Field->Shown[5][5] = TMinesField::kFlagged;
  EXPECT_EQ(Field->Evaluate(), TMinesField::kPlaying);
  Field->OpenCell(5, 5);
  EXPECT_EQ(Field->Evaluate(), TMinesField::kWon);
  Field->Shown[9][9] = TMinesField::kCovered;
  EXPECT_EQ(Field->Evaluate(), TMinesField::kWon);
  // A mine that shows is lost.
  Field->OpenCell(9, 1);
  EXPECT_EQ(Field->Evaluate(), TMinesField::kLost);
}

}  // namespace
}  // namespace qor
