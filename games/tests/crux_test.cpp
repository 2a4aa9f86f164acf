// Crux opened through its executor row: lines of three and more vanishing,
// a chain of two passes, the level thresholds, the keys, the free row, a
// landing above the well's top, the timer, and qor.crx: entries, names,
// damaged files left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "games/action/crux.h"
#include "games/common/gamekit.h"
#include "games/tests/actionkit.h"
#include "platform/keycodes.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// Drives a falling-jewel game through its real window, with queued keys, command messages and a
// test-run clock, and checks the well, the piece, the statistics and the score file. The fixture
// opens the window and empties the well; a test then places jewels by hand and calls the field's
// methods or sends the window a step. The score file is read when the window opens, so a test that
// needs one must write it before Open. Keys meant for a modal dialog are queued before the call
// that shows it.
constexpr uint32_t cmCrux = 11499;

using Cells = std::vector<std::pair<int, int>>;  // (column, row)

// Builds a score file image whose first rows hold Scores and whose other rows are zero-score
// "nobody" entries. The scores go in as given, unsorted and unchecked, so pass them from high to
// low and no more than the table has rows.
TCruxFile ScoreFile(int StartLevel, std::initializer_list<int32_t> Scores) {
  TCruxFile f;
  f.StartLevel = StartLevel;
  f.ShowNext = 0;
  int i = 0;
  for (TCruxFame& r : f.Fame) {
    r.Name = "nobody";
    r.StartLevel = r.Level = 0;
    r.Score = 0;
  }
  for (int32_t s : Scores) {
    TCruxFame& r = f.Fame[i];
    r.Name = "r" + std::to_string(i);
    r.StartLevel = 2;
    r.Level = 4;
    r.Score = s;
    ++i;
  }
  return f;
}

class Crux : public test::ActionTest {
 protected:
  // The ASSERT leaves only Open, not the calling test, so after a failure the test goes on with F
  // unset. The memset makes every test start from an empty well, whatever the game put there.
  void Open() {
    Exec(cmCrux);
    W = CruxWindow;
    ASSERT_NE(W, nullptr);
    F = W->Field;
    std::memset(F->Well, 0, sizeof F->Well);
  }
  void Put(const Cells& At, uint8_t Colour) {
    for (const auto& [c, r] : At) F->SetCell(c, r, Colour);
  }
  bool AllEmpty(const Cells& At) const {
    return std::all_of(At.begin(), At.end(), [&](const auto& P) { return F->Cell(P.first, P.second) == 0; });
  }
  // Counts settled jewels only. The falling piece lives in F->Piece and is not in the well until
  // it lands. Columns run 1 to 9 and rows 1 to 19, with row 19 at the bottom.
  int Jewels() const {
    int n = 0;
    for (int c = 1; c <= 9; ++c)
      for (int r = 1; r <= 19; ++r) n += F->Cell(c, r) != 0;
    return n;
  }
  // Sends the step broadcast straight to the window, so the piece moves without the clock running.
  void Step() { Message(W, evBroadcast, 11500, nullptr); }
  bool HasTimer() const {
    const auto& t = Framework.TimerViews;
    return std::find(t.begin(), t.end(), W) != t.end();
  }
  // F is not reset here, so call Open again before using it.
  void Close() {
    FreeObject(W);
    W = nullptr;
  }
  TCruxWindow* W = nullptr;
  TCruxField* F = nullptr;
};

TEST_F(Crux, LinesOfThreeOrMoreVanishWhole) {
  struct Case {
    const char* What;
    Cells Line;
    int Left;  // jewels that stay: one of another colour at (1, 19)
  };
  // The crossing case shares (4, 19) between a row and a column: both lines must be found before
  // anything is removed, or the second would lose a cell. The pair leaves 3 jewels, its own two
  // and the marker.
  const Case cases[] = {
      {"four across", {{2, 19}, {3, 19}, {4, 19}, {5, 19}}, 1},
      {"crossing lines", {{3, 19}, {4, 19}, {5, 19}, {4, 18}, {4, 17}}, 1},
      {"down", {{7, 17}, {7, 18}, {7, 19}}, 1},
      {"a diagonal of four", {{6, 16}, {7, 17}, {8, 18}, {9, 19}}, 1},
      {"the other diagonal", {{4, 17}, {3, 18}, {2, 19}}, 1},
      {"two in a row stay", {{5, 19}, {6, 19}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Open();
    // The marker sits on the bottom row, where nothing can make it fall, and touches several of
    // the lines, so it also shows that a line stops at a change of colour.
    F->SetCell(1, 19, 6);
    Put(c.Line, 2);
    F->CruxResolve();
    EXPECT_EQ(Jewels(), c.Left);
    EXPECT_EQ(F->Cell(1, 19), 6);
    Close();
  }
}

TEST_F(Crux, AChainOfTwoPassesScoresBothAndCountsNineCells) {
  Open();
  // Read before resolving, because added score can raise the level.
  const int32_t level = F->Stats->Level;
  // Three down in column 3; once they go, the jewel above falls beside two
  // of its colour on the bottom row.
  Put({{1, 19}, {2, 19}, {3, 16}}, 1);
  Put({{3, 17}, {3, 18}, {3, 19}}, 3);
  F->Stats->Score = 0;
  F->Stats->CellCount = 4;
  F->CruxResolve();
  EXPECT_EQ(Jewels(), 0);
  // The second pass removes three jewels but is weighted by six, the chain's running total. At
  // level 5 that is 450 + 900 = 1350. The cell count grows the same way, by 3 + 6 = 9, although
  // only six jewels were in the well.
  EXPECT_EQ(F->Stats->Score, 30 * 3 * level + 30 * 6 * level);
  EXPECT_EQ(F->Stats->CellCount, 4 + 9);
}

TEST_F(Crux, TheLevelRisesPastEachThresholdAndNeverBeyondTen) {
  Open();
  struct Case {
    int32_t Level, Score, Add, Expected;
  };
  // Each pair lands exactly on a threshold and then one point past it: 5000 keeps level 1 and 5001
  // gives 2; 14990 keeps 2 and 14991 gives 3; 29980 keeps 3 and 29981 gives 4.
  const Case cases[] = {
      {1, 4990, 10, 1}, {1, 4990, 11, 2},  {2, 14980, 10, 2},     {2, 14980, 11, 3},
      {3, 29970, 10, 3}, {3, 29970, 11, 4}, {10, 1000000, 100, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Level << " " << c.Score << " +" << c.Add);
    F->CruxSetLevel(c.Level);
    F->Stats->Score = c.Score;
    F->CruxAddScore(c.Add);
    EXPECT_EQ(F->Stats->Level, c.Expected);
    // The interval shrinks as the level rises: 10000 at level 1, 1000 at level 10.
    EXPECT_EQ(F->Stats->Interval, (11 - c.Expected) * 1000);
  }
  // The keypad's plus.
  F->CruxSetLevel(9);
  // Two presses from level 9: the first reaches 10, the second must change nothing.
  for (int i = 0; i < 2; ++i) Key(5 + 10 * i, os::PcKey::KpPlus);
  Run(40);
  EXPECT_EQ(F->Stats->Level, 10);
}

TEST_F(Crux, TheKeysTurnMoveAndDropThePiece) {
  Open();
  TCruxPiece& p = *F->Piece;
  const uint8_t start[3] = {1, 2, 3};
  struct Case {
    os::PcKey Key;
    uint8_t Mods;
    std::vector<uint8_t> Jewels;  // lowest, middle, top
    int Column, Row;
  };
  // Turning moves the lowest jewel to the top, so {1, 2, 3} becomes {2, 3, 1}. Space takes the
  // piece to row 19 of the empty well, and it is still the same piece when checked.
  const Case cases[] = {
      {os::PcKey::Up, 0, {2, 3, 1}, 5, 1},   {os::PcKey::D8, 0, {2, 3, 1}, 5, 1},
      {os::PcKey::Left, 0, {1, 2, 3}, 4, 1}, {os::PcKey::D7, 0, {1, 2, 3}, 4, 1},
      {os::PcKey::PgUp, 0, {1, 2, 3}, 6, 1}, {os::PcKey::D9, 0, {1, 2, 3}, 6, 1},
      {os::PcKey::Down, 0, {1, 2, 3}, 5, 2}, {os::PcKey::Space, 0, {1, 2, 3}, 5, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(os::KeyDef(c.Key).Name);
    std::copy(start, start + 3, p.Jewels);
    p.Column = 5;
    p.Row = 1;
    Key(5, c.Key, c.Mods);
    // Ten runs of 20 ms stay below the 600 ms step of level 5, so the timer does not add a row to
    // the expected positions.
    Run(20);
    EXPECT_EQ(std::vector<uint8_t>(p.Jewels, p.Jewels + 3), c.Jewels);
    EXPECT_EQ(p.Column, c.Column);
    EXPECT_EQ(p.Row, c.Row);
  }
  // A side wall and a column filled up to the piece stop it.
  p.Column = 1;
  Key(5, os::PcKey::Left);
  Run(20);
  EXPECT_EQ(p.Column, 1);
  // The piece's lowest jewel is in row 5, so the jewel at (2, 5) blocks the move to the right.
  Put({{2, 5}, {2, 6}}, 4);
  p.Row = 5;
  Key(5, os::PcKey::Right);
  Run(20);
  EXPECT_EQ(p.Column, 1);
}

TEST_F(Crux, TheFreeRowIsTheOneAboveTheTopJewel) {
  Open();
  for (int r = 1; r <= 19; ++r) F->SetCell(2, r, static_cast<uint8_t>(1 + r % 2));
  F->SetCell(3, 7, 4);
  F->SetCell(3, 19, 5);
  F->SetCell(4, 19, 5);
  // An empty column gives the bottom row and a full one gives 0. In column 3 the topmost jewel at
  // row 7 decides, so the gap below it is ignored and the answer is 6.
  EXPECT_EQ(F->CruxFreeRow(1), 19);
  EXPECT_EQ(F->CruxFreeRow(2), 0);
  EXPECT_EQ(F->CruxFreeRow(3), 6);
  EXPECT_EQ(F->CruxFreeRow(4), 18);
}

TEST_F(Crux, ALandingAboveTheTopEndsTheGameAndWritesOnlyInsideTheWell) {
  Open();
  // Alternating colours keep the column from forming a line that would vanish. Rows 1 and 2 stay
  // free, one too few for a piece of three.
  for (int r = 3; r <= 19; ++r) F->SetCell(5, r, static_cast<uint8_t>(1 + r % 2));
  TCruxPiece& p = *F->Piece;
  p.Column = 5;
  p.Row = 1;
  const uint8_t jewels[3] = {3, 4, 5};
  std::copy(jewels, jewels + 3, p.Jewels);
  uint8_t before[9][19];
  std::memcpy(before, F->Well, sizeof before);
  Step();
  EXPECT_EQ(p.Row, 2);
  EXPECT_FALSE(p.GameOver);
  Step();
  EXPECT_TRUE(p.GameOver);
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  // The box is recorded with its format text, so the %d stays unfilled.
  EXPECT_EQ(test::ShownBoxes()[0].Text, "\x03Game over!\r\x03Your score: %d");
  // The lowest and the middle jewel landed; the top one is gone, and no
  // other cell changed.
  EXPECT_EQ(F->Cell(5, 2), 3);
  EXPECT_EQ(F->Cell(5, 1), 4);
  // The array is indexed by column and then row, both from 0, so cell (5, 1) is before[4][0].
  before[4][0] = 4, before[4][1] = 3;
  EXPECT_EQ(std::memcmp(before, F->Well, sizeof before), 0);
  // The game stays over until a new one starts.
  Step();
  EXPECT_EQ(p.Row, 2);
  Message(W, evCommand, 11501, nullptr);
  EXPECT_FALSE(p.GameOver);
  EXPECT_EQ(Jewels(), 0);
}

TEST_F(Crux, ThePieceFallsOnTheTimerWhichStopsWhilePausedOrOver) {
  Open();
  ASSERT_EQ(F->Stats->Level, 5);
  EXPECT_TRUE(HasTimer());
  // At level 5 a step every 600 ms.
  Run(1250);
  EXPECT_EQ(F->Piece->Row, 3);
  Message(W, evCommand, 11504, nullptr);
  EXPECT_FALSE(HasTimer());
  // Long enough for three more steps if the pause had left the timer running.
  Run(2000);
  EXPECT_EQ(F->Piece->Row, 3);
  Message(W, evCommand, 11504, nullptr);
  EXPECT_TRUE(HasTimer());
  // A piece that cannot go down from row 1 ends the game.
  for (int r = 2; r <= 19; ++r) F->SetCell(5, r, static_cast<uint8_t>(1 + r % 2));
  F->Piece->Column = 5;
  F->Piece->Row = 1;
  Step();
  EXPECT_TRUE(F->Piece->GameOver);
  EXPECT_FALSE(HasTimer());
}

TEST_F(Crux, OnlyAScoreAboveTheTenthEntersAndAnEmptyNameIsAnonymous) {
  const TCruxFile file = ScoreFile(5, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
  test::WriteHostFile(HomeFile("qor.crx"), Bytes(file));
  Open();
  // Equal to the tenth, and nothing: no entry, no name asked.
  for (int32_t score : {100, 0}) {
    F->Piece->GameOver = false;
    F->Stats->Score = score;
    F->CruxGameOver();
    EXPECT_EQ(F->Fame[9].Name.view(), "r9");
  }
  // The comparison is byte for byte, so even a rewrite that altered one field would show.
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.crx")), Bytes(file));
  struct Case {
    const char* Typed;
    os::PcKey Ends;
    const char* Name;
  };
  const Case cases[] = {
      {"", os::PcKey::Enter, "Anonymous"},
      {"  Bob  ", os::PcKey::Enter, "Bob"},
      {"Eve", os::PcKey::Esc, "Eve"},
  };
  // Starts one above the tenth score of 100 and grows by one each round, so each entry replaces
  // the previous one in the last row and stays below the ninth, 200.
  int32_t score = 101;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    // The keys are queued first because CruxGameOver runs the name dialog and the hall of fame
    // before it returns. Esc also keeps the typed name.
    TypeText(c.Typed);
    Press(c.Ends);
    Press(os::PcKey::Enter);  // the hall of fame
    F->Piece->GameOver = false;
    F->Stats->Score = score;
    F->Stats->StartLevel = 3;
    F->CruxSetLevel(7);
    F->CruxGameOver();
    // Fails if a queued key was left over, which would mean a dialog did not appear.
    EXPECT_TRUE(Con.ScriptDone());
    EXPECT_EQ(F->Fame[9].Name.view(), c.Name);
    EXPECT_EQ(int32_t{F->Fame[9].Score}, score);
    const TCruxFile back = [&] {
      TCruxFile f;
      const std::string bytes = test::ReadHostFile(HomeFile("qor.crx"));
      EXPECT_EQ(bytes.size(), sizeof f);
      // EXPECT_EQ does not stop on a wrong size, so the copy is limited to the bytes that were
      // read.
      std::memcpy(&f, bytes.data(), std::min(bytes.size(), sizeof f));
      return f;
    }();
    EXPECT_EQ(back.Fame[9].Name.view(), c.Name);
    EXPECT_EQ(int32_t{back.Fame[9].StartLevel}, 3);
    EXPECT_EQ(int32_t{back.Fame[9].Level}, 7);
    EXPECT_EQ(int32_t{back.Fame[9].Score}, score);
    EXPECT_EQ(int32_t{back.Fame[8].Score}, 200);
    ++score;
  }
}

TEST_F(Crux, DamagedScoreFilesGiveTheDefaultsAndAreLeftAlone) {
  const TCruxFile good = ScoreFile(3, {5000, 4000});
  const std::string bytes = Bytes(good);
  // Overwrites Width bytes of the image at Offset. The entries begin at 5, after the four-byte
  // start level and the ShowNext byte, and are 44 bytes each; 5 + 44 + 40 = 89 is the second
  // entry's score.
  const auto with = [&](std::size_t Offset, int32_t Value, std::size_t Width) {
    std::string b = bytes;
    std::memcpy(b.data() + Offset, &Value, Width);
    return b;
  };
  struct Case {
    const char* What;
    std::string Bytes;
  };
  const Case cases[] = {
      {"a name length of 200", with(5, 200, 1)},
      {"start level 0", with(0, 0, 4)},
      {"start level 99", with(0, 99, 4)},
      {"a level reached of 11", with(5 + 36, 11, 4)},
      {"a negative score", with(5 + 44 + 40, -1, 4)},
      {"one byte short", bytes.substr(0, bytes.size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test::WriteHostFile(HomeFile("qor.crx"), c.Bytes);
    test::ShownBoxes().clear();
    Open();
    ASSERT_EQ(test::ShownBoxes().size(), 1u);
    EXPECT_NE(test::ShownBoxes()[0].Text.find("qor.crx"), std::string::npos);
    EXPECT_EQ(F->Stats->StartLevel, 5);
    EXPECT_TRUE(F->NextView->ShowNext);
    EXPECT_EQ(F->Fame[0].Name.view(), "Anonymous");
    EXPECT_EQ(int32_t{F->Fame[0].Score}, 0);
    // An accepted setup does not write over it either.
    Press(os::PcKey::Enter);
    Message(W, evCommand, 11502, nullptr);
    Close();
    // Compared after Close, so neither the setup nor closing the window may have written the file.
    EXPECT_EQ(test::ReadHostFile(HomeFile("qor.crx")), c.Bytes);
  }
  // A sound file: its start level comes with the next game.
  test::WriteHostFile(HomeFile("qor.crx"), bytes);
  test::ShownBoxes().clear();
  Open();
  EXPECT_TRUE(test::ShownBoxes().empty());
  EXPECT_EQ(F->Stats->StartLevel, 3);
  // The file's start level of 3 is loaded, but the game already on keeps level 5 until the
  // new-game command.
  EXPECT_EQ(F->Stats->Level, 5);
  EXPECT_FALSE(F->NextView->ShowNext);
  EXPECT_EQ(F->Fame[1].Name.view(), "r1");
  Message(W, evCommand, 11501, nullptr);
  EXPECT_EQ(F->Stats->Level, 3);
}

}  // namespace
}  // namespace qor
