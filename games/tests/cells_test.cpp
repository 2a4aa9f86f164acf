// The colour-cell game opened through its executor row, played with the
// mouse: a single cell only lights, groups score their size squared by 4,
// emptied columns close up, and a cleared field ends the game with its
// bonus and the name asked for; qor.sgt with a negative score is left as
// it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "games/action/cells.h"
#include "games/common/gamekit.h"
#include "games/tests/actionkit.h"
#include "platform/keycodes.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

constexpr uint32_t cmCells = 3077;

class Cells : public test::ActionTest {
 protected:
  void Open() {
    Exec(cmCells);
    C = CellField;
    ASSERT_NE(C, nullptr);
  }
  // Two colours in a chessboard: no group of two anywhere.
  void Chessboard() {
    for (int c = 0; c < 20; ++c)
      for (int r = 0; r < 15; ++r) C->Grid[c][r] = static_cast<uint8_t>((c + r) % 2);
    Shown();
  }
  void Shown() { std::memcpy(C->Shown, C->Grid, sizeof C->Grid); }
  // A click of the left button on cell (Column, Row).
  void Click(int Column, int Row) {
    TPoint p;
    C->MakeGlobal(TPoint{2 * Column, Row}, p);
    Con.Mouse(Con.Now() + 10, p.X, p.Y, os::kMouB1);
    Con.Mouse(Con.Now() + 20, p.X, p.Y, 0);
    Run(40);
  }
  TCellField* C = nullptr;
};

TEST_F(Cells, ASingleCellOnlyLights) {
  Open();
  Chessboard();
  C->Grid[3][14] = 2;
  Shown();
  Click(3, 14);
  EXPECT_EQ(C->Shown[3][14], TCellField::kLit);
  EXPECT_EQ(C->GroupSize, 1);
  Click(3, 14);
  EXPECT_EQ(C->Grid[3][14], 2);
  EXPECT_EQ(C->Score, 0);
}

TEST_F(Cells, AGroupScoresItsSizeSquaredByFour) {
  Open();
  struct Case {
    int Size, Points;
  };
  for (const Case& c : {Case{10, 25}, Case{3, 2}, Case{2, 1}}) {
    SCOPED_TRACE(c.Size);
    Chessboard();
    for (int r = 14; r > 14 - c.Size; --r) C->Grid[0][r] = 2;
    Shown();
    C->Score = 0;
    Click(0, 14);
    EXPECT_EQ(C->GroupSize, c.Size);
    Click(0, 14);
    EXPECT_EQ(C->Score, c.Points);
    // The column's other cells fell to the bottom.
    EXPECT_EQ(C->Grid[0][14], (15 - c.Size - 1) % 2);
    EXPECT_EQ(C->Grid[0][14 - (15 - c.Size) + 1], 0);
    EXPECT_EQ(C->Grid[0][14 - (15 - c.Size)], TCellField::kEmpty);
  }
}

TEST_F(Cells, AColumnEmptiedInTheMiddleClosesUp) {
  Open();
  Chessboard();
  for (int r = 0; r < 15; ++r) C->Grid[5][r] = 2;
  uint8_t right[14][15];
  std::memcpy(right, C->Grid[6], sizeof right);
  uint8_t left[5][15];
  std::memcpy(left, C->Grid[0], sizeof left);
  Shown();
  Click(5, 7);
  Click(5, 7);
  EXPECT_EQ(C->Score, 15 * 15 / 4);
  EXPECT_EQ(std::memcmp(C->Grid[0], left, sizeof left), 0);
  EXPECT_EQ(std::memcmp(C->Grid[5], right, sizeof right), 0);
  EXPECT_TRUE(std::all_of(C->Grid[19], C->Grid[19] + 15, [](uint8_t V) { return V == TCellField::kEmpty; }));
}

TEST_F(Cells, AClickOnAClearedFieldAddsTheBonusAndAsksTheName) {
  Open();
  std::memset(C->Grid, TCellField::kEmpty, sizeof C->Grid);
  C->Grid[0][14] = C->Grid[0][13] = 1;
  Shown();
  C->Score = 40;
  Click(0, 14);
  Click(0, 14);
  ASSERT_TRUE(C->Cleared());
  EXPECT_EQ(C->Score, 41);
  Press(os::PcKey::Enter);  // the name
  Press(os::PcKey::Enter);  // the hall of fame
  Click(0, 14);
  EXPECT_TRUE(Con.ScriptDone());
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_EQ(test::ShownBoxes()[0].Text, "\x03Game over!\r\x03Your score: %d");
  EXPECT_EQ(int32_t{C->Fame[0].Score}, 1041);
  EXPECT_EQ(C->Fame[0].Name.view(), "Anonymous");
  const std::string file = test::ReadHostFile(HomeFile("qor.sgt"));
  ASSERT_EQ(file.size(), 350u);
  int32_t score = 0;
  std::memcpy(&score, file.data() + 31, 4);
  EXPECT_EQ(score, 1041);
  // A new game has begun.
  EXPECT_FALSE(C->Cleared());
  EXPECT_EQ(C->Score, 0);
}

TEST_F(Cells, AScoreFileWithANegativeScoreIsLeftAsItIs) {
  std::string bytes;
  for (int i = 0; i < 10; ++i) {
    TCellFame f;
    f.Name = "r" + std::to_string(i);
    f.Score = i == 4 ? -3 : 900 - 10 * i;
    bytes += Bytes(f);
  }
  test::WriteHostFile(HomeFile("qor.sgt"), bytes);
  Open();
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_NE(test::ShownBoxes()[0].Text.find("qor.sgt"), std::string::npos);
  EXPECT_EQ(C->Fame[0].Name.view(), "Anonymous");
  EXPECT_EQ(int32_t{C->Fame[0].Score}, 0);
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.sgt")), bytes);
}

}  // namespace
}  // namespace qor
