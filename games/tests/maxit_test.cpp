// Maxit on boards set up by hand: the refused takes, the computer's three
// levels, the computer that moves first, the end of a game answered No,
// and a board without positive numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "games/board/maxit.h"
#include "games/common/gamekit.h"
#include "games/tests/boardkit.h"
#include "platform/keycodes.h"

namespace qor {
namespace {

constexpr uint32_t cmMaxit = 17147;

class Maxit : public test::BoardTest {
 protected:
  void Open() {
    Exec(cmMaxit);
    B = MaxitBoard;
    ASSERT_NE(B, nullptr);
  }
  // A 4 x 4 board of the values given row by row, every cell free, player
  // 1 to move in column 0 from row 0.
  void Board(const std::vector<std::vector<int>>& Rows, int Opponent) {
    B->Size = 4;
    B->PositiveSum = 0;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        B->Values[c][r] = Rows[r][c];
        B->Texts[c][r] = std::to_string(Rows[r][c]);
        B->Available[c][r] = true;
        if (Rows[r][c] > 0) B->PositiveSum += Rows[r][c];
      }
    B->Player = 1;
    B->PlayerColumn = B->PlayerRow = 0;
    B->CurX = B->CurY = 0;
    B->Score1 = B->Score2 = B->Result1 = B->Result2 = 0;
    B->Opponent = Opponent;
    B->Over = false;
    test::ShownBoxes().clear();
  }
  void Take(int X, int Y) {
    B->CurX = X, B->CurY = Y;
    Key(5, os::PcKey::Space);
    Run(20);
  }
  TMaxitBoard* B = nullptr;
};

const std::vector<std::vector<int>> kBoard = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, -1}};

TEST_F(Maxit, TakesOutsideTheLineOrOnATakenCellAreRefused) {
  Open();
  Board(kBoard, 0);
  Take(1, 2);  // player 1 out of column 0
  Take(0, 2);  // valid: 9
  Take(1, 1);  // player 2 out of row 2
  Take(0, 2);  // the cell just taken
  EXPECT_EQ(BoxTextsShown(), (std::vector<std::string>{"Stay in the current column, please!",
                                                       "Stay in the current row, please!",
                                                       "Empty cell! Select a different one, please!"}));
  EXPECT_EQ(B->Score1, 9);
  EXPECT_EQ(B->Score2, 0);
  EXPECT_EQ(B->Player, 2);
  EXPECT_EQ(B->Texts[0][2].view(), "--");
  EXPECT_EQ(B->PositiveSum, 120);
  EXPECT_EQ(B->Result1, 75);  // 9 of 120 in tenths of a percent
}

TEST_F(Maxit, TheComputersLevelsChooseTheirCells) {
  Open();
  // Level 2: the leftmost of the largest values of its row.
  Board({{0, 0, 0, 0}, {3, 9, 9, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 2);
  Take(0, 1);
  EXPECT_EQ(B->Texts[1][1].view(), "--");
  EXPECT_EQ(B->Score2, 9);
  // Level 3: per column, the largest of its value less each reply in the
  // column; column 2 (2 - -9) beats column 1 (8 - 9) and the greedy 8.
  Board({{5, 8, 2, 7}, {1, 9, -9, 7}, {4, 9, 0, 7}, {-3, 9, 0, 7}}, 3);
  B->PlayerColumn = 0;
  Take(0, 0);  // player 1 takes 5 in row 0, the computer answers in row 0
  EXPECT_EQ(B->Texts[2][0].view(), "--");
  EXPECT_EQ(B->Score2, 2);
  EXPECT_EQ(B->ComputerValue, 2);
  // Level 1: some free cell of its row.
  Board(kBoard, 1);
  Take(0, 3);
  EXPECT_EQ(B->Player, 1);
  EXPECT_EQ(B->PlayerRow, 3);
  EXPECT_FALSE(B->Available[B->PlayerColumn][3]);
}

TEST_F(Maxit, AComputerThatMovesFirstMovesAtOnce) {
  MaxitSetupRec.Computer = 1;
  MaxitSetupRec.Level = 1;
  int computerFirst = 0, userFirst = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    Rand.Reseed(seed);
    auto* w = new TMaxitWindow;
    TMaxitBoard* b = w->Board;
    int taken = 0;
    for (int c = 0; c < b->Size; ++c)
      for (int r = 0; r < b->Size; ++r) taken += !b->Available[c][r];
    // Player 1 is always the one to move once the board is up.
    EXPECT_EQ(b->Player, 1);
    EXPECT_EQ(b->Name2.view(), "Computer L2");
    if (taken == 1) {
      ++computerFirst;
      EXPECT_EQ(b->Score2, b->Chosen);
      EXPECT_FALSE(b->Available[b->PlayerColumn][b->PlayerRow]);
    } else {
      ++userFirst;
      EXPECT_EQ(taken, 0);
    }
    FreeObject(w);
  }
  EXPECT_GT(computerFirst, 0);
  EXPECT_GT(userFirst, 0);
}

TEST_F(Maxit, GameEndedAnsweredNoLeavesOverSetAndTheComputerStill) {
  Open();
  // Row 0 holds only the cell player 1 takes: the computer has nothing
  // left in its row.
  Board({{4, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, 1);
  for (int c = 1; c < 4; ++c) B->Available[c][0] = false;
  test::BoxAnswers().push_back(kCmNo);
  Take(0, 0);
  EXPECT_EQ(BoxTextsShown(), std::vector<std::string>{"\x03Game ended!\r\x03Play again?"});
  EXPECT_TRUE(B->Over);
  EXPECT_EQ(B->Player, 2);
  EXPECT_EQ(B->Score2, 0);
  // Over, Space does nothing.
  Take(1, 1);
  EXPECT_TRUE(B->Available[1][1]);
}

TEST_F(Maxit, ABoardWithoutPositiveNumbersGivesAResultOfNothing) {
  Open();
  Board({{-4, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}, 0);
  ASSERT_EQ(B->PositiveSum, 0);
  Take(0, 0);
  EXPECT_EQ(B->Score1, -4);
  EXPECT_EQ(B->Result1, 0);
  EXPECT_NE(std::string(B->Status2.view()).find("Result: 0.00 %"), std::string::npos) << B->Status2.view();
}

}  // namespace
}  // namespace qor
