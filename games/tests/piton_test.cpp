// Piton opened through its executor row: the steps by level, the turns
// only across the course, the deaths on the tail's cell, a mouse's points
// and growth, the shrink at 99 cells, the walls off the start column, the
// commands after a game over, qor.pit's entries, and the window from the
// desktop file.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "games/arcade/piton.h"
#include "games/tests/arcadekit.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr uint32_t cmPiton = 3063;

// A qor.pit whose first ten records score Scores, the other ten marked.
std::string FameFile(const std::vector<int32_t>& Scores) {
  std::array<TLevelFame, 20> t;
  for (std::size_t i = 0; i < t.size(); ++i) {
    t[i] = DefaultLevelFame(i < 10 ? "p" + std::to_string(i) : "rest" + std::to_string(i));
    t[i].Score = i < Scores.size() ? Scores[i] : 0;
  }
  return std::string(reinterpret_cast<const char*>(t.data()), sizeof t);
}

class Piton : public test::ArcadeTest {
 protected:
  void Open(int32_t Level = 1) {
    GamesData.PitonLevel = static_cast<uint16_t>(Level - 1);
    Exec(cmPiton);
    B = PitonBoard;
    ASSERT_NE(B, nullptr);
  }
  // No mice and no walls on the field.
  void Clear() {
    B->MouseCount = 0;
    B->WallCount = 0;
  }
  // The snake of the cells given from the tail to the head.
  void Snake(const std::vector<std::pair<int32_t, int32_t>>& Cells) {
    for (std::size_t i = 0; i < Cells.size(); ++i) {
      B->SnakeX[i + 1] = Cells[i].first;
      B->SnakeY[i + 1] = Cells[i].second;
    }
    B->Tail = 1;
    B->Head = static_cast<uint8_t>(Cells.size());
    B->Length = static_cast<uint8_t>(Cells.size());
  }
  TPitonBoard* B = nullptr;
};

TEST_F(Piton, TheSnakeStepsOnceAnIntervalOfItsLevel) {
  struct Case {
    int32_t Level;
    int64_t Ms;
  };
  for (const Case c : {Case{1, 600}, Case{4, 320}, Case{9, 80}}) {
    SCOPED_TRACE(c.Level);
    Open(c.Level);
    Clear();
    const int32_t start = B->SnakeY[B->Head];
    Run(5);
    const int32_t y = B->SnakeY[B->Head];
    EXPECT_EQ(y, start - 1) << "the first step comes at once";
    Run(c.Ms - 10);
    EXPECT_EQ(B->SnakeY[B->Head], y);
    Run(20);
    EXPECT_EQ(B->SnakeY[B->Head], y - 1);
    CloseWindowHolding(B);
  }
}

TEST_F(Piton, TheArrowsTurnOnlyAcrossTheCourse) {
  Open();
  Clear();
  struct Case {
    os::PcKey Key;
    int8_t X, Y;
  };
  // Going up: down and up change nothing, right turns; then going right,
  // left changes nothing.
  for (const Case c : {Case{os::PcKey::Down, 0, -1}, Case{os::PcKey::Up, 0, -1}, Case{os::PcKey::Right, 1, 0},
                       Case{os::PcKey::Left, 1, 0}, Case{os::PcKey::Down, 0, 1}}) {
    Key(5, c.Key);
    Run(10);
    EXPECT_EQ(B->DirX, c.X);
    EXPECT_EQ(B->DirY, c.Y);
  }
  EXPECT_TRUE(CmdLineText.empty());
  EXPECT_TRUE(B->Running);
}

TEST_F(Piton, MovingOntoTheTailsCellIsFatal) {
  Open();
  Clear();
  // A ring of four going up from (10, 11): the next head is the tail's
  // cell, which the tail would leave in the same step.
  Snake({{10, 10}, {11, 10}, {11, 11}, {10, 11}});
  B->Score = 7;
  Press(os::PcKey::Enter);  // the name
  Press(os::PcKey::Enter);  // the table
  B->Step();
  EXPECT_FALSE(B->Running);
  EXPECT_TRUE(B->Stopped);
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_EQ(test::BoxParams()[0], std::vector<std::string>{"7"});
  EXPECT_EQ(int32_t{B->Table[0].Score}, 7);
}

TEST_F(Piton, AMouseScoresTheLevelAndTheSnakeGrowsInTheNextTwoSteps) {
  Open(3);
  Clear();
  B->MouseCount = 1;
  B->MouseX[1] = 23;
  B->MouseY[1] = 13;
  B->Step();
  EXPECT_EQ(B->Score, 3);
  EXPECT_FALSE(B->MouseX[1] == 23 && B->MouseY[1] == 13) << "the mouse is placed anew";
  std::vector<int32_t> lengths;
  for (int i = 0; i < 3; ++i) {
    B->Step();
    lengths.push_back(B->Length);
  }
  EXPECT_EQ(lengths, (std::vector<int32_t>{4, 5, 5}));
}

TEST_F(Piton, At99CellsTheNextStepLeavesTheHeadAndRaisesTheLevel) {
  struct Case {
    int32_t Level, Next;
  };
  for (const Case c : {Case{4, 5}, Case{9, 9}}) {
    SCOPED_TRACE(c.Level);
    Open(c.Level);
    Clear();
    // 99 cells over rows 16-18, the head at (23, 16) going up.
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t i = 0; i < 98; ++i) cells.emplace_back(i % 46, 18 - i / 46);
    cells.emplace_back(23, 16);
    Snake(cells);
    B->Score = 10;
    B->Step();
    EXPECT_EQ(B->Length, 1);
    EXPECT_EQ(B->Tail, B->Head);
    EXPECT_EQ(B->Score, 60);
    EXPECT_EQ(B->CurLevel, c.Next);
    EXPECT_EQ(B->Interval, TPitonBoard::PitonInterval(c.Next));
    B->Step();
    B->Step();
    B->Step();
    EXPECT_EQ(B->Length, 3);
    EXPECT_TRUE(B->Running);
    CloseWindowHolding(B);
  }
}

TEST_F(Piton, NoWallStandsInTheStartColumnOrOnAnotherThing) {
  Open();
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    Rand.Reseed(seed);
    B->NewGame();
    for (int32_t i = 1; i <= B->WallCount; ++i) {
      ASSERT_NE(B->WallX[i], 23) << seed;
      ASSERT_FALSE(B->OnMouse(B->WallX[i], B->WallY[i], B->MouseCount)) << seed;
      ASSERT_FALSE(B->OnSnake(B->WallX[i], B->WallY[i], B->Tail, B->Head)) << seed;
    }
  }
}

TEST_F(Piton, OnlyAScoreAboveTheTenthEntryIsEnteredAndAnEqualOneGoesBelow) {
  const std::string file = FameFile({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  test::WriteHostFile(HomeFile("qor.pit"), file);
  Open();
  B->Score = 10;
  B->EnterHallOfFame();
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.pit")), file) << "no name is asked, nothing written";
  B->Score = 50;
  Press(os::PcKey::Enter);  // the name
  Press(os::PcKey::Enter);  // the table
  B->EnterHallOfFame();
  const std::string now = test::ReadHostFile(HomeFile("qor.pit"));
  ASSERT_EQ(now.size(), 740u);
  std::vector<std::string> names;
  for (int i = 4; i < 8; ++i) names.push_back(now.substr(37 * i + 1, static_cast<uint8_t>(now[37 * i])));
  EXPECT_EQ(names, (std::vector<std::string>{"p4", "p5", "Anonymous", "p6"}));
  EXPECT_EQ(now.substr(370), file.substr(370)) << "entries 11-20 stay as they were";
}

TEST_F(Piton, PauseAfterAGameOverAndTheLevelAboveNineChangeNothing) {
  Open(9);
  Clear();
  Message(B, evCommand, cmPitonLevelUp, nullptr);
  EXPECT_EQ(B->CurLevel, 9);
  Snake({{23, 0}});
  B->Step();  // into the border
  ASSERT_FALSE(B->Running);
  Message(B, evCommand, cmPitonPause, nullptr);
  EXPECT_TRUE(B->Stopped);
  EXPECT_EQ(B->TimerInterval, 0u) << "a game over has no timer";
  Message(B, evCommand, cmPitonNew, nullptr);
  EXPECT_TRUE(B->Running);
  EXPECT_FALSE(B->Stopped);
}

TEST_F(Piton, AWindowFromTheDesktopFileIsTheOpenGameWithTheScoreFilesTable) {
  Open();
  test::WriteHostFile(HomeFile("qor.pit"), FameFile({500}));
  Restart();
  B = PitonBoard;
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(int32_t{B->Table[0].Score}, 500);
  EXPECT_EQ(B->StartLevel, 1);
  ASSERT_NE(B->Panel, nullptr);
  EXPECT_EQ(B->Panel->Board, B);
  EXPECT_TRUE(B->Running);
  Run(5);
  const int32_t y = B->SnakeY[B->Head];
  Run(610);
  EXPECT_NE(B->SnakeY[B->Head], y);
  // It is the one game: the command selects it.
  Exec(cmPiton);
  EXPECT_EQ(PitonBoard, B);
}

TEST_F(Piton, TheOptionsTakeTheLevelAndTheCharactersAndKeepAnEmptiedOne) {
  Open(5);
  const char body = B->BodyChar;
  Press(os::PcKey::D3);
  Press(os::PcKey::Tab);
  TypeText("X");
  Press(os::PcKey::Tab);
  Press(os::PcKey::Backspace);
  Press(os::PcKey::Enter);
  ConfigChanged = 0;
  Message(B, evCommand, cmPitonOptions, nullptr);
  EXPECT_EQ(GamesData.PitonLevel, 2);
  EXPECT_EQ(B->StartLevel, 3);
  EXPECT_EQ(B->CurLevel, 3);
  EXPECT_EQ(B->HeadChar, 'X');
  EXPECT_EQ(B->BodyChar, body);
  EXPECT_EQ(GamesData.PitonHead.view(), "X");
  EXPECT_EQ(ConfigChanged, 1);
  EXPECT_TRUE(B->Running);
  EXPECT_FALSE(B->Stopped);
  // A level outside 0-8 in the settings starts at 9.
  GamesData.PitonLevel = 40;
  CloseWindowHolding(B);
  Exec(cmPiton);
  EXPECT_EQ(PitonBoard->StartLevel, 9);
}

}  // namespace
}  // namespace qor
