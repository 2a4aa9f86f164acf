// Beast opened through its executor row: the beasts' steps and their
// catch, the pushes of blocks and beasts, a beast with nowhere to go, the
// score of a loss and the win, the keys while paused, and player 2 in a
// new game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "games/arcade/arcadekit.h"
#include "games/arcade/beast.h"
#include "games/common/gamekit.h"
#include "games/tests/arcadekit.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr uint32_t cmBeast = 17056;

class Beast : public test::ArcadeTest {
 protected:
  void Open() {
    Exec(cmBeast);
    B = BeastBoard;
    ASSERT_NE(B, nullptr);
  }
  // The field with its border alone: the inner walls, the blocks and the
  // beasts taken off (the beasts dead), player 1 at (X, Y).
  void Empty(int32_t X = 20, int32_t Y = 11) {
    for (int32_t i = TBeastBoard::kBorderWalls; i < TBeastBoard::kWalls; ++i) Off(B->Walls[i]);
    for (TBeastObject& b : B->Blocks) Off(b);
    for (TBeastObject& b : B->Beasts) {
      Off(b);
      b.Flags |= obDead;
    }
    Off(BeastPlayers[0]);
    Put(BeastPlayers[0], X, Y);
  }
  void Off(TBeastObject& O) {
    if (B->ObjectAt(O.X, O.Y) == &O) B->Grid[O.Y * 40 + O.X] = nullptr;
    O.X = O.Y = -1;
  }
  void Put(TBeastObject& O, int32_t X, int32_t Y) {
    O.X = X;
    O.Y = Y;
    B->Grid[Y * 40 + X] = &O;
  }
  // Block I at (X, Y); beast I alive at (X, Y).
  void Block(int32_t I, int32_t X, int32_t Y) { Put(B->Blocks[I], X, Y); }
  void Beast_(int32_t I, int32_t X, int32_t Y) {
    B->Beasts[I].Flags = obBeast;
    Put(B->Beasts[I], X, Y);
  }
  TBeastBoard* B = nullptr;
};

TEST_F(Beast, TheBeastsStepEveryHalfSecondTheFirstAtOnce) {
  Open();
  const int64_t opened = StepTime();
  Run(5);
  const int64_t first = B->LastStep;
  EXPECT_GT(first, opened) << "the first step comes at once";
  Run(490);
  EXPECT_EQ(B->LastStep, first);
  Run(20);
  EXPECT_GE(B->LastStep - first, 5000);
  EXPECT_LE(B->LastStep - first, 5100);
}

TEST_F(Beast, ABeastNextToThePlayerCatchesHimWhateverLiesBetween) {
  struct Case {
    int32_t DX, DY;
    bool Caught;
  };
  Open();
  for (const Case c : {Case{1, 0, true}, Case{-1, -1, true}, Case{1, 1, true}, Case{0, 2, false}}) {
    SCOPED_TRACE(c.DX * 10 + c.DY);
    Message(B, evCommand, cmGameNew, nullptr);
    Empty();
    Beast_(0, 20 + c.DX, 11 + c.DY);
    if (c.DY == 2) Block(0, 20, 12);  // between
    B->BeastStep();
    EXPECT_EQ(B->Caught, c.Caught);
    EXPECT_EQ(B->Paused, c.Caught);
    if (c.Caught) {
      EXPECT_EQ(B->ObjectAt(20, 11), &B->Beasts[0]);
    }
  }
}

TEST_F(Beast, APushMovesRowsOfBlocksAndBeastsUntilAWallOrASqueeze) {
  struct Case {
    const char* What;
    std::vector<char> Row;  // east of the player: '.' empty, 'b' a block, 'H' a beast, '#' a wall
    bool Moves;
    std::vector<char> After;
  };
  const Case cases[] = {
      {"a block", {'b', '.'}, true, {'.', 'b'}},
      {"a row of blocks", {'b', 'b', 'b', '.'}, true, {'.', 'b', 'b', 'b'}},
      {"a row ending at a wall", {'b', 'b', '#'}, false, {'b', 'b', '#'}},
      {"a beast pushed as a block", {'H', '.'}, true, {'.', 'H'}},
      {"a beast with blocks ahead", {'H', 'b', '.'}, true, {'.', 'H', 'b'}},
      {"a beast against a wall", {'H', '#'}, false, {'H', '#'}},
      {"a block into a beast before a block", {'b', 'H', 'b'}, true, {'.', 'b', 'b'}},
      {"a block into a beast before a wall", {'b', 'H', '#'}, true, {'.', 'b', '#'}},
      {"a block into a beast with room", {'b', 'H', '.'}, false, {'b', 'H', '.'}},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    B->NewGame();
    Empty(10, 5);
    int32_t blocks = 0, beasts = 0, walls = TBeastBoard::kBorderWalls;
    for (std::size_t i = 0; i < c.Row.size(); ++i) {
      const int32_t x = 11 + static_cast<int32_t>(i);
      if (c.Row[i] == 'b') Block(blocks++, x, 5);
      if (c.Row[i] == 'H') Beast_(beasts++, x, 5);
      if (c.Row[i] == '#') {
        B->Walls[walls].Flags = obWall;
        Put(B->Walls[walls++], x, 5);
      }
    }
    B->MovePlayer(BeastPlayers[0], 1, 0);
    EXPECT_EQ(int32_t{BeastPlayers[0].X}, c.Moves ? 11 : 10);
    std::vector<char> after;
    for (std::size_t i = 0; i < c.After.size(); ++i) {
      const TBeastObject* o = B->ObjectAt(11 + static_cast<int32_t>(i), 5);
      after.push_back(!o ? '.' : (o->Flags & obFixed) ? '#' : (o->Flags & obBeast) ? 'H' : (o->Flags & obPlayer) ? 'P' : 'b');
    }
    if (c.Moves) after[0] = after[0] == 'P' ? '.' : '?';
    EXPECT_EQ(after, c.After);
    const int32_t living = B->LivingBeasts();
    EXPECT_EQ(living, std::count(c.After.begin(), c.After.end(), 'H'));
  }
}

TEST_F(Beast, ABeastWithoutAFreeNeighbourDies) {
  Open();
  Empty(2, 2);
  Beast_(0, 30, 15);
  int32_t n = 0;
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dy = -1; dy <= 1; ++dy)
      if (dx || dy) Block(n++, 30 + dx, 15 + dy);
  Beast_(1, 10, 15);
  B->BeastStep();
  EXPECT_TRUE(B->Beasts[0].Flags & obDead);
  EXPECT_EQ(B->ObjectAt(30, 15), nullptr);
  EXPECT_FALSE(B->Beasts[1].Flags & obDead);
  EXPECT_EQ(int32_t{B->Beasts[1].X}, 9) << "the other goes diagonally towards the player";
  EXPECT_EQ(int32_t{B->Beasts[1].Y}, 14);
}

TEST_F(Beast, ALossAfterTwoKillsShows2000AndTheLastKillWinsAtTheNextStep) {
  Open();
  Empty();
  Beast_(0, 21, 11);
  Beast_(1, 5, 5);
  Beast_(2, 35, 5);
  B->BeastStep();
  EXPECT_EQ(B->Score, 2000);
  ASSERT_EQ(test::BoxParams().size(), 1u);
  EXPECT_EQ(test::BoxParams()[0], std::vector<std::string>{"2000"});
  // The last beast squeezed: the win comes with the next step.
  B->NewGame();
  Empty(10, 5);
  Beast_(0, 12, 5);
  Block(0, 11, 5);
  Block(1, 13, 5);
  test::ShownBoxes().clear();
  B->MovePlayer(BeastPlayers[0], 1, 0);
  EXPECT_EQ(B->LivingBeasts(), 0);
  EXPECT_TRUE(test::ShownBoxes().empty());
  B->BeastStep();
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_EQ(test::ShownBoxes()[0].Text, "\x03" "Congratulations, You win!!!");
  EXPECT_TRUE(B->Paused);
}

TEST_F(Beast, WhilePausedKeysAreSwallowedAndTwoDoesNothing) {
  Open();
  Empty();
  Beast_(0, 38, 21);  // a beast far away: the game goes on
  Message(B, evCommand, cmArcadePause, nullptr);
  ASSERT_TRUE(B->Paused);
  EXPECT_EQ(B->TimerInterval, 0u) << "a paused game has no timer";
  for (os::PcKey k : {os::PcKey::Left, os::PcKey::Up, os::PcKey::W, os::PcKey::D, os::PcKey::D2}) {
    Key(5, k);
    Run(10);
  }
  EXPECT_EQ(int32_t{BeastPlayers[0].X}, 20);
  EXPECT_EQ(int32_t{BeastPlayers[0].Y}, 11);
  EXPECT_TRUE(BeastPlayers[1].Flags & obDead);
  EXPECT_TRUE(CmdLineText.empty());
  // A key the board does not use goes on: the pause button's letter.
  Key(5, os::PcKey::P, os::kModAlt);
  Run(20);
  EXPECT_FALSE(B->Paused);
  Message(B, evCommand, cmArcadePause, nullptr);
  // Running again, the arrows move player 1 and "2" brings player 2 in.
  Message(B, evCommand, cmArcadePause, nullptr);
  Key(5, os::PcKey::Left);
  Key(10, os::PcKey::D2);
  Run(20);
  EXPECT_EQ(int32_t{BeastPlayers[0].X}, 19);
  ASSERT_FALSE(BeastPlayers[1].Flags & obDead);
  EXPECT_EQ(B->ObjectAt(BeastPlayers[1].X, BeastPlayers[1].Y), &BeastPlayers[1]);
}

TEST_F(Beast, ANewGamePutsAPresentPlayer2OnAFreeCellOfTheNewField) {
  Open();
  B->SwitchPlayer2();
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Rand.Reseed(seed);
    Message(B, evCommand, cmGameNew, nullptr);
    const TBeastObject& p = BeastPlayers[1];
    ASSERT_EQ(B->ObjectAt(p.X, p.Y), &p) << seed;
    int32_t on = 0;
    for (const TBeastObject& b : B->Blocks) on += b.X == p.X && b.Y == p.Y;
    for (const TBeastObject& w : B->Walls) on += w.X == p.X && w.Y == p.Y;
    for (const TBeastObject& b : B->Beasts) on += b.X == p.X && b.Y == p.Y;
    ASSERT_EQ(on, 0) << seed;
  }
  // It stays switched in for the next window.
  CloseWindowHolding(B);
  Open();
  EXPECT_FALSE(BeastPlayers[1].Flags & obDead);
  EXPECT_EQ(B->ObjectAt(BeastPlayers[1].X, BeastPlayers[1].Y), &BeastPlayers[1]);
}

}  // namespace
}  // namespace qor
