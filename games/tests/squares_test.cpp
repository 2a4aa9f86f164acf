// Squares opened through its executor row: the points of a combination,
// the bonuses by level, the levels' targets, the swaps and the Free bonus
// by the mouse, the moves left, the start level, the shift register and its
// seed, and qor.sqr written when the window closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "games/arcade/squares.h"
#include "games/tests/arcadekit.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr uint32_t cmSquares = 17071;

// The console's clock, with each wait written down before it passes.
class WatchedClock : public os::ClockSource {
 public:
  WatchedClock(os::VirtualClock& C, std::function<void(int64_t)> OnSleep) : C_(C), OnSleep_(std::move(OnSleep)) {}
  int64_t MonotonicMs() override { return C_.MonotonicMs(); }
  os::LocalDateTime Now() override { return C_.Now(); }
  void Sleep(int64_t Ms) override {
    OnSleep_(Ms);
    C_.Advance(Ms);
  }

 private:
  os::VirtualClock& C_;
  std::function<void(int64_t)> OnSleep_;
};

// One draw of the register as the rule says it, a bit at a time.
uint32_t RuleDraw(uint32_t& State) {
  for (int round = 0; round < 32; ++round) {
    int ones = 0;
    for (int b = 0; b < 32; ++b) ones += ((State & 0x80000776u) >> b) & 1u;
    State = (State << 1) | static_cast<uint32_t>(ones % 2);
  }
  return State;
}

class Squares : public test::ArcadeTest {
 protected:
  void Open() {
    Exec(cmSquares);
    B = SquaresBoard;
    ASSERT_NE(B, nullptr);
  }
  // A field without two equal squares within two cells of each other in
  // a row or a column (colours 1-6): no line and no move.
  void Calm() {
    for (int32_t r = 0; r < 8; ++r)
      for (int32_t c = 0; c < 8; ++c) At(r, c) = static_cast<uint8_t>((2 * r + c) % 6 + 1);
  }
  uint8_t& At(int32_t R, int32_t C) { return B->Cells[R * 8 + C]; }
  // A press of the mouse on the cell (Row, Column); row 8 holds the bonus
  // places.
  void PressCell(int32_t Row, int32_t Column) { ClickAt(B, 5 * Column + 2, 2 * Row); }
  TSquaresBoard* B = nullptr;
};

TEST_F(Squares, ACombinationScoresSteeplyUpTo300TimesTheLevel) {
  Open();
  std::vector<int32_t> points;
  for (int32_t n = 2; n <= 7; ++n) points.push_back(B->MatchPoints(n));
  EXPECT_EQ(points, (std::vector<int32_t>{0, 2, 3, 5, 9, 17}));
  B->Level = 3;
  EXPECT_EQ(B->MatchPoints(4), 2 * 3 + 1);
  EXPECT_EQ(B->MatchPoints(5), 3 + 16);
  EXPECT_EQ(B->MatchPoints(6), 3 + 64);
  EXPECT_EQ(B->MatchPoints(7), 3 + 256);
  EXPECT_EQ(B->MatchPoints(8), 900);
  B->Level = 2;
  EXPECT_EQ(B->MatchPoints(64), 600);
}

TEST_F(Squares, LargeCombinationsEarnTheBonusesFromTheirLevels) {
  struct Case {
    int32_t Level, Squares;
    bool Some, Free, Diag;
  };
  const Case cases[] = {
      {1, 4, false, false, false}, {2, 4, true, false, false}, {2, 6, true, false, false},
      {3, 5, true, true, false},   {3, 4, true, false, false}, {4, 6, true, true, true},
      {4, 5, true, true, false},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Level * 10 + c.Squares);
    B->Level = c.Level;
    B->SetLevel();
    B->SomeColour = B->Free = B->DiagUses = 0;
    B->SomeProgress = B->FreeProgress = B->DiagProgress = 0;
    Calm();
    for (int32_t i = 0; i < c.Squares; ++i) At(0, i) = 7;
    EXPECT_TRUE(B->Resolve());
    EXPECT_EQ(B->SomeColour > 0, c.Some);
    EXPECT_EQ(B->Free == 1, c.Free);
    EXPECT_EQ(B->DiagUses == 3, c.Diag);
    EXPECT_EQ(At(0, 0), 0);
  }
}

TEST_F(Squares, ALevelNeedsMoreSquaresThanItsTarget) {
  Open();
  for (const auto& [level, target] : {std::pair{1, 500}, std::pair{5, 300}, std::pair{6, 350}, std::pair{9, 500}}) {
    B->Level = level;
    B->SetLevel();
    EXPECT_EQ(B->Target, target) << level;
  }
  // A line of three removes three and the refill adds at least three: one
  // short of the target before, the level goes up.
  B->Level = 5;
  B->SetLevel();
  Calm();
  At(0, 0) = At(0, 1) = 7;
  At(1, 2) = 7;
  B->Removed = 299;
  B->Selected = 1 * 8 + 2;
  B->Click(2, 0);  // (0, 2) with (1, 2)
  EXPECT_EQ(B->Level, 6);
  EXPECT_EQ(B->Removed, 0);
  EXPECT_EQ(B->Target, 350);
}

TEST_F(Squares, ASwapWithoutALineIsUndoneAfter160Ms) {
  Open();
  Calm();
  PressCell(3, 3);
  EXPECT_EQ(B->Selected, 3 * 8 + 3);
  std::vector<std::pair<uint8_t, uint8_t>> seen;
  int64_t slept = 0;
  WatchedClock clock(Con.Clock(), [&](int64_t Ms) {
    seen.emplace_back(At(3, 3), At(3, 4));
    slept += Ms;
  });
  const uint8_t a = At(3, 3), b = At(3, 4);
  os::SetClock(&clock);
  B->Click(4, 3);
  os::SetClock(&Con.Clock());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), std::make_pair(b, a)) << "the swap shows while it waits";
  EXPECT_GE(slept, 160);
  EXPECT_LE(slept, 170);
  EXPECT_EQ(At(3, 3), a);
  EXPECT_EQ(At(3, 4), b);
  EXPECT_EQ(B->Selected, -1);
  // Pressing the selected square again clears it; a far one moves it.
  PressCell(2, 2);
  PressCell(2, 2);
  EXPECT_EQ(B->Selected, -1);
  PressCell(2, 2);
  PressCell(6, 6);
  EXPECT_EQ(B->Selected, 6 * 8 + 6);
}

TEST_F(Squares, ADiagonalSwapNeedsADiagUseAndCostsOneOnlyWithALine) {
  Open();
  Calm();
  At(0, 0) = At(0, 1) = 7;
  At(1, 3) = 7;
  B->Selected = -1;
  PressCell(1, 3);
  PressCell(0, 2);
  EXPECT_EQ(At(1, 3), 7) << "no diagonal swap without a Diag use";
  EXPECT_EQ(B->Selected, 2);
  B->DiagUses = 2;
  B->Selected = -1;
  PressCell(4, 4);
  PressCell(3, 3);  // no line: undone, the use kept
  EXPECT_EQ(B->DiagUses, 2);
  const int32_t score = B->Score;
  PressCell(1, 3);
  PressCell(0, 2);
  EXPECT_EQ(B->DiagUses, 1);
  EXPECT_GT(B->Score, score);
}

TEST_F(Squares, FreeBetweenTwoEqualSquaresCompletesTheLine) {
  Open();
  Calm();
  At(4, 2) = At(4, 4) = 8;
  B->Free = 1;
  PressCell(8, 3);
  EXPECT_EQ(B->Selected, -3);
  const int32_t score = B->Score;
  PressCell(4, 3);
  EXPECT_EQ(B->Free, 0);
  EXPECT_EQ(B->Score, score + 2);
  EXPECT_EQ(B->Selected, -1);
  // Where it completes no line the square keeps its colour and is selected.
  // The calm field may leave no move after the line: the game is over.
  B->GameOver = 0;
  Calm();
  B->Free = 1;
  PressCell(8, 3);
  const uint8_t was = At(6, 6);
  PressCell(6, 6);
  EXPECT_EQ(At(6, 6), was);
  EXPECT_EQ(B->Free, 1);
  EXPECT_EQ(B->Selected, 6 * 8 + 6);
}

TEST_F(Squares, AMoveIsLeftWhileASwapOrABonusCompletesAPair) {
  struct Case {
    const char* What;
    std::vector<std::pair<int32_t, int32_t>> Sevens;
    int32_t SomeColour, Free, DiagUses;
    bool Over;
  };
  const Case cases[] = {
      {"no pair", {}, 0, 0, 0, true},
      {"a pair alone", {{3, 3}, {3, 4}}, 0, 0, 0, true},
      {"a third a vertical swap away", {{3, 3}, {3, 4}, {2, 5}}, 0, 0, 0, false},
      {"a third between, a swap away", {{3, 3}, {3, 5}, {4, 4}}, 0, 0, 0, false},
      {"a third only diagonally", {{3, 3}, {3, 4}, {2, 6}}, 0, 0, 0, true},
      {"the same with Diag", {{3, 3}, {3, 4}, {2, 6}}, 0, 0, 1, false},
      {"a pair of Some's colour", {{3, 3}, {4, 3}}, 7, 0, 0, false},
      {"a pair with Free", {{3, 3}, {5, 3}}, 0, 1, 0, false},
      {"a third in a column", {{2, 1}, {3, 1}, {4, 0}}, 0, 0, 0, false},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test::ShownBoxes().clear();
    Calm();
    for (const auto& [r, col] : c.Sevens) At(r, col) = 7;
    B->SomeColour = c.SomeColour;
    B->Free = static_cast<uint8_t>(c.Free);
    B->DiagUses = c.DiagUses;
    B->Score = 0;  // no entry in the hall of fame
    EXPECT_EQ(B->CheckMoves(), c.Over);
    EXPECT_EQ(test::ShownBoxes().size(), c.Over ? 1u : 0u);
  }
}

TEST_F(Squares, TheStartLevelFollowsTheHighestLevelAGameEndedAt) {
  Open();
  B->Level = 4;
  B->Score = 0;
  Calm();
  ASSERT_TRUE(B->CheckMoves());
  EXPECT_EQ(B->MaxLevel, 4);
  Message(B, evCommand, cmGameNew, nullptr);
  EXPECT_EQ(B->StartLevel, 4);
  EXPECT_EQ(B->Level, 4);
  // "+" beyond it does nothing; "-" starts a game a level lower.
  B->Score = 77;
  Key(5, os::PcKey::KpPlus);
  Run(20);
  EXPECT_EQ(B->StartLevel, 4);
  EXPECT_EQ(B->Score, 77);
  Key(5, os::PcKey::KpMinus);
  Run(20);
  EXPECT_EQ(B->StartLevel, 3);
  EXPECT_EQ(B->Level, 3);
  EXPECT_EQ(B->Score, 0);
}

TEST_F(Squares, TheRegisterDrawsByItsRuleAndAZeroSeedStillFillsTheField) {
  for (uint32_t seed : {1u, 0x12345678u, 0xFFFFFFFFu, 0x80000000u}) {
    TSquaresRandom r{seed};
    uint32_t rule = seed;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Draw(), RuleDraw(rule)) << seed;
  }
  // The seed is the counter's low 32 bits: a counter of 0 seeds 1.
  Tsc.TicksPerMs = 0;
  Open();
  int32_t ones = 0;
  for (int32_t i = 0; i < 64; ++i) {
    ASSERT_GE(B->Cells[i], 1);
    ASSERT_LE(B->Cells[i], 6);
    ones += B->Cells[i] == 1;
  }
  EXPECT_LT(ones, 64);
  EXPECT_EQ(B->FindMatches(), 0) << "a new game starts without a line";
  // Two games from the same counter are alike.
  std::array<uint8_t, 64> first{};
  std::copy(B->Cells, B->Cells + 64, first.begin());
  B->NewGame();
  EXPECT_TRUE(std::equal(first.begin(), first.end(), B->Cells));
}

TEST_F(Squares, TheScoreFileIsWrittenWhenTheWindowCloses) {
  Open();
  CloseWindowHolding(B);
  const std::string file = test::ReadHostFile(HomeFile("qor.sqr"));
  ASSERT_EQ(file.size(), 390u);
  EXPECT_EQ(file.substr(1, 9), "Anonymous");
  int32_t score = 0;
  std::memcpy(&score, file.data() + 35, 4);
  EXPECT_EQ(score, 200);
  // A damaged file is left alone unless a result was entered.
  test::WriteHostFile(HomeFile("qor.sqr"), "short");
  Open();
  CloseWindowHolding(B);
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.sqr")), "short");
  Open();
  B->Score = 1000;
  Press(os::PcKey::Enter);
  B->EnterHallOfFame();
  CloseWindowHolding(B);
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.sqr")).size(), 390u);
}

}  // namespace
}  // namespace qor
