// The puzzle opened through its executor row: the arrows and the tiles,
// a solved position, the scrambled positions' solvability, the stopwatch
// and the status line's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "games/board/puzzle.h"
#include "games/tests/boardkit.h"
#include "platform/keycodes.h"
#include "ui/status/statusline.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr uint32_t cmPuzzle = 11601;

class Puzzle : public test::BoardTest {
 protected:
  void Open() {
    Exec(cmPuzzle);
    W = PuzzleWindow;
    ASSERT_NE(W, nullptr);
  }
  void Type(os::PcKey K) {
    Key(5, K);
    Run(20);
  }
  bool Timed() const {
    const auto& t = Framework.TimerViews;
    return std::find(t.begin(), t.end(), W) != t.end();
  }
  std::string Hint() const { return std::string(dynamic_cast<TStatusLine*>(Framework.StatusLine)->HintText.view()); }
  TPuzzleWindow* W = nullptr;
};

// The places in row order, the gap as 0.
using Position = std::vector<int32_t>;
const Position kGapTopLeft = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const Position kOneFromSolved = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15};

TEST_F(Puzzle, ArrowsAtTheBorderMoveAndCountNothing) {
  Open();
  W->Field->SetNumbers(kGapTopLeft);
  EXPECT_FALSE(Timed());
  Type(os::PcKey::Right);  // no tile left of the gap
  Type(os::PcKey::Down);   // none above it
  EXPECT_EQ(W->Field->Numbers(), kGapTopLeft);
  EXPECT_EQ(W->Steps, 0);
  EXPECT_FALSE(W->Clock->Running);
  Type(os::PcKey::Left);  // the tile right of the gap moves left
  EXPECT_EQ(W->Field->Numbers()[0], 1);
  EXPECT_EQ(W->Field->Tile(1, 2)->Number, 0);
  Type(os::PcKey::Up);  // the tile below it moves up
  EXPECT_EQ(W->Field->Tile(1, 2)->Number, 5);
  EXPECT_EQ(W->Steps, 2);
  EXPECT_TRUE(W->Clock->Running);
  EXPECT_TRUE(Timed());
  EXPECT_EQ(Hint(), "00:00     2");
}

TEST_F(Puzzle, ATileNotNextToTheGapDoesNothing) {
  Open();
  W->Field->SetNumbers(kGapTopLeft);
  Message(W, evCommand, cmPuzzleTile + 5 * 2 + 2, nullptr);  // tile (3, 3)
  EXPECT_EQ(W->Field->Numbers(), kGapTopLeft);
  EXPECT_EQ(W->Steps, 0);
  Message(W, evCommand, cmPuzzleTile + 5 * 1 + 0, nullptr);  // tile (2, 1), below the gap
  EXPECT_EQ(W->Field->Tile(1, 1)->Number, 4);
  EXPECT_EQ(W->Steps, 1);
}

TEST_F(Puzzle, ASolvedPositionAsksForTheNext) {
  Open();
  W->Field->SetNumbers(kOneFromSolved);
  W->Field->Initial = kOneFromSolved;
  test::BoxAnswers().push_back(kCmNo);
  Type(os::PcKey::Left);
  EXPECT_EQ(BoxTextsShown(), std::vector<std::string>{"\x03" "All right!\r\x03\r\x03" "New initial position ?"});
  // No: the same position again, from the start.
  EXPECT_EQ(W->Field->Numbers(), kOneFromSolved);
  EXPECT_EQ(W->Steps, 0);
  // Yes: a new one.
  test::BoxAnswers().push_back(kCmYes);
  Type(os::PcKey::Left);
  EXPECT_FALSE(W->Field->Solved());
  EXPECT_NE(W->Field->Numbers(), kOneFromSolved);
  EXPECT_EQ(W->Steps, 0);
}

// Solvable: the inversions of the numbers, with the gap's row from the
// bottom on an even board, are even.
bool Solvable(const Position& P, int N) {
  int inversions = 0;
  for (std::size_t i = 0; i < P.size(); ++i)
    for (std::size_t j = i + 1; j < P.size(); ++j) inversions += P[i] && P[j] && P[i] > P[j];
  const int gapRow = static_cast<int>(std::find(P.begin(), P.end(), 0) - P.begin()) / N;
  return N % 2 ? inversions % 2 == 0 : (inversions + (N - gapRow)) % 2 == 1;
}

TEST_F(Puzzle, EveryPositionThatMustEndCanBeSolved) {
  Open();
  ASSERT_TRUE(Solvable(kOneFromSolved, 4));
  ASSERT_FALSE(Solvable({2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}, 4));
  for (int n = 3; n <= 5; ++n) {
    W->FieldCount = n;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      Rand.Reseed(seed * 31 + static_cast<uint32_t>(n));
      W->NewField();
      ASSERT_FALSE(W->Field->Solved());
      ASSERT_TRUE(Solvable(W->Field->Numbers(), n)) << "n " << n << " seed " << seed;
    }
  }
  // Without it, some positions cannot be solved.
  W->MustEnd = false;
  W->FieldCount = 4;
  int unsolvable = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Rand.Reseed(seed);
    W->NewField();
    Position p = W->Field->Numbers();
    std::vector<int32_t> sorted = p;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, kGapTopLeft);  // every number once
    unsolvable += !Solvable(p, 4);
  }
  EXPECT_GT(unsolvable, 0);
}

TEST_F(Puzzle, TheStopwatchCountsOnOverMidnight) {
  Con.Clock().SetNow({2024, 3, 5, 2, 23, 59, 50, 0});
  TStopwatch s;
  s.Start();
  Con.Clock().Advance(25000);
  EXPECT_EQ(s.Read(), 25);
  s.Stop();
  Con.Clock().Advance(5000);
  EXPECT_EQ(s.Read(), 25);
  s.Start();
  Con.Clock().Advance(3600 * 1000);
  EXPECT_EQ(s.Read(), 3625);
}

TEST_F(Puzzle, TheStatusLinesKeysReachTheirCommands) {
  Open();
  // F2: a new position.
  const Position before = W->Field->Numbers();
  W->Steps = 3;
  Type(os::PcKey::F2);
  EXPECT_NE(W->Field->Numbers(), before);
  EXPECT_EQ(W->Steps, 0);
  // F3: the first position again.
  const Position first = W->Field->Numbers();
  Type(os::PcKey::Left);
  Type(os::PcKey::Up);
  Type(os::PcKey::F3);
  EXPECT_EQ(W->Field->Numbers(), first);
  // F4: the pause, the field hidden while it shows.
  static bool hidden, running;
  hidden = running = true;
  CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t) -> int32_t {
    test::ShownBoxes().push_back({std::string(Text), 0});
    hidden = !(PuzzleWindow->Field->State & sfVisible);
    running = PuzzleWindow->Clock->Running;
    return kCmOK;
  };
  Type(os::PcKey::F4);
  EXPECT_EQ(BoxTextsShown(), std::vector<std::string>{"\r\x03Pause"});
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(running);
  EXPECT_TRUE(W->Field->State & sfVisible);
  EXPECT_EQ(W->Clock->Running, W->Steps > 0);
  // F5: the setup, here cancelled.
  bool setup = false;
  Then([&] {
    auto* d = dynamic_cast<TDialog*>(Framework.TopView);
    setup = d && PStrView(d->Title) == "Setup";
  });
  Press(os::PcKey::Esc);
  Type(os::PcKey::F5);
  EXPECT_TRUE(setup);
  EXPECT_EQ(W->FieldCount, 4);
}

TEST_F(Puzzle, TheSetupChangesTheFieldCount) {
  Open();
  // The 5x5 button, then OK.
  Then([&] {});
  Press(os::PcKey::D5, os::kModAlt);
  Press(os::PcKey::Enter);
  Message(W, evCommand, cmPuzzleSetup, nullptr);
  EXPECT_EQ(W->FieldCount, 5);
  EXPECT_EQ(W->Field->Size, 5);
  EXPECT_EQ(W->Field->Tiles.size(), 25u);
}

}  // namespace
}  // namespace qor
