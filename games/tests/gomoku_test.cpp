// Gomoku opened through its executor row: the computer's first move, wins
// in every direction, the highlighted five of a longer line, the tie, the
// cursor's wraps, the grid as drawn and the window's information text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "games/board/gomoku.h"
#include "games/common/gamekit.h"
#include "games/tests/boardkit.h"
#include "platform/keycodes.h"

namespace qor {
namespace {

constexpr uint32_t cmGomoku = 19031;

class Gomoku : public test::BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Exec(cmGomoku);
    ASSERT_NE(GomokuBoard, nullptr);
    B = GomokuBoard;
  }
  // Stones of one player at Cells, each answered by a stone of the other
  // at the column's far end, none of which makes a line.
  void Play(const std::vector<std::pair<int, int>>& Cells) {
    int k = 0;
    for (const auto& [c, r] : Cells) {
      B->MakeMove(c, r);
      if (B->GameWon) return;
      B->MakeMove(1 + (k % 2) * 18, 1 + k / 2 * 2);
      ++k;
    }
  }
  void Type(os::PcKey K, uint8_t Mods = 0) {
    Key(10, K, Mods);
    Run(30);
  }
  std::string Info() const { return std::string(PStrView(WindowOf(B)->Info)); }

  TGomokuBoard* B = nullptr;
};

TEST_F(Gomoku, OnAnEmptyBoardPPlaysTheCentreAndTheFrameNamesIt) {
  Type(os::PcKey::P);
  EXPECT_EQ(B->Board[10][10], TGomokuBoard::kUser);
  EXPECT_EQ(B->Player, TGomokuBoard::kComputer);
  EXPECT_EQ(Info(), "X J10");
  // The user's stone is answered at once by the computer's "0".
  B->CurX = 11;
  Type(os::PcKey::Space);
  EXPECT_EQ(B->Board[11][10], TGomokuBoard::kComputer);
  EXPECT_EQ(B->Player, TGomokuBoard::kComputer);
  int xs = 0;
  for (int c = 1; c <= 19; ++c)
    for (int r = 1; r <= 19; ++r) xs += B->Board[c][r] == TGomokuBoard::kUser;
  EXPECT_EQ(xs, 2);
  EXPECT_EQ(Info().substr(0, 1), "X");
}

TEST_F(Gomoku, FiveInARowWinsInEachDirection) {
  struct Case {
    int Dir;
    std::vector<std::pair<int, int>> Cells;
  };
  const Case cases[] = {
      {TGomokuBoard::kHorizontal, {{5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}}},
      {TGomokuBoard::kDiagonal, {{3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}}},
      {TGomokuBoard::kAntiDiagonal, {{15, 3}, {14, 4}, {13, 5}, {12, 6}, {11, 7}}},
      {TGomokuBoard::kVertical, {{10, 15}, {10, 14}, {10, 13}, {10, 12}, {10, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Dir);
    B->NewGame();
    Play(c.Cells);
    EXPECT_TRUE(B->GameWon);
    EXPECT_TRUE(B->GameOver());
    EXPECT_EQ(B->WinDir, c.Dir);
    EXPECT_EQ(B->LastPlayer, TGomokuBoard::kUser);
  }
  // After a win, placing, the hint and "P" are refused.
  const int8_t player = B->Player;
  B->CurX = 19, B->CurY = 19;
  Type(os::PcKey::Space);
  Type(os::PcKey::P);
  EXPECT_EQ(B->Board[19][19], TGomokuBoard::kNone);
  EXPECT_EQ(B->Player, player);
}

TEST_F(Gomoku, SixStonesWinAndOnlyTheFiveAtTheFarEndLightUp) {
  Play({{3, 5}, {4, 5}, {5, 5}, {6, 5}, {8, 5}});
  ASSERT_FALSE(B->GameWon);
  B->MakeMove(7, 5);  // the sixth stone, in the middle of the line
  ASSERT_TRUE(B->GameWon);
  Run(30);
  EXPECT_EQ(ViewAttr(B, 2 * 3 + 2, 20 - 5), 0x0F);
  for (int c = 4; c <= 8; ++c) EXPECT_EQ(ViewAttr(B, 2 * c + 2, 20 - 5), 0x4F) << c;
  EXPECT_EQ(ViewGlyphs(B, 2 * 4 + 2, 20 - 5, 1), "X");
  // Any key puts the highlight away.
  Type(os::PcKey::Left);
  EXPECT_EQ(ViewAttr(B, 2 * 8 + 2, 20 - 5), 0x0F);
}

TEST_F(Gomoku, ABoardWhereEveryWindowHoldsBothPlayersIsATie) {
  // Two columns of "X", two of "0", shifted by two on every row: no five,
  // and every window of five holds stones of both.
  for (int c = 1; c <= 19; ++c)
    for (int r = 1; r <= 19; ++r) {
      if (c == 10 && r == 10) continue;
      B->Player = (c + 2 * r) % 4 < 2 ? TGomokuBoard::kUser : TGomokuBoard::kComputer;
      B->MakeMove(c, r);
    }
  ASSERT_FALSE(B->GameWon);
  EXPECT_EQ(B->TotalLines, 0);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(B->Value[10][10][p], 0);
  // A stone on the last intersection is still taken and answered by the
  // tie.
  B->Player = TGomokuBoard::kUser;
  B->CurX = B->CurY = 10;
  Type(os::PcKey::Space);
  EXPECT_EQ(B->Board[10][10], TGomokuBoard::kUser);
  EXPECT_EQ(BoxTextsShown(), std::vector<std::string>{"\x03Tie game!"});
}

TEST_F(Gomoku, ValuesAreTheWeightsOfTheOpenWindowsOfFive) {
  // After a game of the computer against itself, every intersection's
  // value is the sum of Weight[n + 1] over the windows through it that
  // hold no stone of the other player and n of the player's.
  std::mt19937 pick(7);
  for (int move = 0; move < 60 && !B->GameOver(); ++move) {
    int c = 0, r = 0;
    do {
      c = static_cast<int>(pick() % 19) + 1;
      r = static_cast<int>(pick() % 19) + 1;
    } while (B->Board[c][r] != 0);
    B->MakeMove(c, r);
  }
  static constexpr int kDx[5] = {0, 1, 1, -1, 0}, kDy[5] = {0, 0, 1, 1, 1};
  int32_t want[20][20][3] = {};
  int32_t open = 0;
  for (int d = 1; d <= 4; ++d)
    for (int sx = 1; sx <= 19; ++sx)
      for (int sy = 1; sy <= 19; ++sy) {
        if (!TGomokuBoard::ValidStart(d, sx, sy)) continue;
        int n[3] = {};
        for (int j = 0; j < 5; ++j) ++n[B->Board[sx + j * kDx[d]][sy + j * kDy[d]]];
        for (int p = 1; p <= 2; ++p) {
          open += n[p] == 0;
          if (n[3 - p] != 0) continue;
          for (int j = 0; j < 5; ++j) want[sx + j * kDx[d]][sy + j * kDy[d]][p] += TGomokuBoard::Weight[n[p] + 1];
        }
      }
  EXPECT_EQ(B->TotalLines, open);
  for (int c = 1; c <= 19; ++c)
    for (int r = 1; r <= 19; ++r)
      for (int p = 1; p <= 2; ++p) ASSERT_EQ(B->Value[c][r][p], want[c][r][p]) << c << "," << r << " " << p;
}

TEST_F(Gomoku, TheCursorWrapsInAllEightDirections) {
  struct Case {
    int X, Y;
    os::PcKey K;
    int WantX, WantY;
  };
  const Case cases[] = {
      {1, 7, os::PcKey::Left, 19, 7},     {19, 7, os::PcKey::Right, 1, 7},
      {4, 19, os::PcKey::Up, 4, 1},       {4, 1, os::PcKey::Down, 4, 19},
      {5, 5, os::PcKey::Up, 5, 6},        {5, 5, os::PcKey::Left, 4, 5},
      // Up-left along the anti-diagonal, from its left end to its top.
      {1, 7, os::PcKey::Home, 7, 1},      {3, 19, os::PcKey::Home, 19, 3},
      {5, 5, os::PcKey::Home, 4, 6},
      // Up-right along the diagonal.
      {19, 7, os::PcKey::PgUp, 13, 1},    {4, 19, os::PcKey::PgUp, 1, 16},
      {5, 5, os::PcKey::PgUp, 6, 6},
      // Down-left.
      {4, 1, os::PcKey::End, 19, 16},     {1, 7, os::PcKey::End, 13, 19},
      {5, 5, os::PcKey::End, 4, 4},
      // Down-right.
      {19, 7, os::PcKey::PgDn, 7, 19},    {3, 1, os::PcKey::PgDn, 1, 3},
      {5, 5, os::PcKey::PgDn, 6, 4},
      // The letters and digits that stand for the diagonals.
      {5, 5, os::PcKey::G, 4, 6},         {5, 5, os::PcKey::D9, 6, 6},
      {5, 5, os::PcKey::O, 4, 4},         {5, 5, os::PcKey::D3, 6, 4},
  };
  for (const Case& c : cases) {
    B->CurX = static_cast<int8_t>(c.X), B->CurY = static_cast<int8_t>(c.Y);
    Type(c.K);
    EXPECT_EQ(std::make_pair(int{B->CurX}, int{B->CurY}), std::make_pair(c.WantX, c.WantY))
        << "from " << c.X << "," << c.Y << " key " << static_cast<int>(c.K);
  }
}

TEST_F(Gomoku, SpaceOnAnOccupiedIntersectionDoesNothing) {
  B->MakeMove(10, 10);
  B->MakeMove(1, 1);
  B->CurX = B->CurY = 1;
  Type(os::PcKey::Space);
  EXPECT_EQ(B->Board[1][1], TGomokuBoard::kComputer);
  EXPECT_EQ(B->Player, TGomokuBoard::kUser);
  int stones = 0;
  for (int c = 1; c <= 19; ++c)
    for (int r = 1; r <= 19; ++r) stones += B->Board[c][r] != 0;
  EXPECT_EQ(stones, 2);
}

TEST_F(Gomoku, TheGridIsDrawnWithItsLettersAndNumbers) {
  Run(30);
  EXPECT_EQ(ViewGlyphs(B, 0, 0, 45), "    A B C D E F G H I J K L M N O P Q R S    ");
  EXPECT_EQ(ViewGlyphs(B, 0, 1, 45), " 19 ┌─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┐ 19 ");
  EXPECT_EQ(ViewGlyphs(B, 0, 2, 45), " 18 ├─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┤ 18 ");
  EXPECT_EQ(ViewGlyphs(B, 0, 19, 45), "  1 └─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┘  1 ");
  EXPECT_EQ(ViewAttr(B, 1, 1), 0x0E);
  EXPECT_EQ(ViewAttr(B, 5, 1), 0x03);
}

}  // namespace
}  // namespace qor
