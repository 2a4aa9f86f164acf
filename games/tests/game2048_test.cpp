// 2048 opened through its executor row: the moves and their merges, the
// undo levels, a board that ends at once, the options, the hall of fame
// (one entry a game, qor.tfe's hidden entries kept, damaged files), and the
// window stored in the desktop file and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/random.h"
#include "games/action/game2048.h"
#include "games/common/gamekit.h"
#include "games/tests/actionkit.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr uint32_t cm2048 = 3081;
using Tables = std::array<T2048Board::TTable, 5>;

// qor.tfe with entry (Table, Entry) named by both numbers and scored 1000
// less 10 per entry; the bytes after each name's end are not blanks.
Tables FileTables() {
  Tables t;
  for (uint8_t m = 0; m < 5; ++m)
    for (int e = 0; e < 20; ++e) {
      T2048Entry& x = t[m][static_cast<std::size_t>(e)];
      std::memset(static_cast<void*>(&x), 0x5A, sizeof x);
      x.Name = "t" + std::to_string(m) + "e" + std::to_string(e);
      x.Score = 1000 - 10 * e;
      x.Mode = m;
    }
  return t;
}

class Game2048 : public test::ActionTest {
 protected:
  void Open(int Mode = 1) {
    GamesData.Mode2048 = static_cast<uint16_t>(Mode);
    Exec(cm2048);
    B = Board2048;
    ASSERT_NE(B, nullptr);
  }
  // The board's rows from the top, columns left to right.
  void SetRows(const std::vector<std::vector<int32_t>>& Rows) {
    B->Grid = T2048Board::TGrid{};
    for (std::size_t y = 0; y < Rows.size(); ++y)
      for (std::size_t x = 0; x < Rows[y].size(); ++x) B->Grid[x + 1][y + 1] = Rows[y][x];
  }
  std::vector<int32_t> Row(int Y) const {
    std::vector<int32_t> r;
    for (int x = 1; x <= B->Side(); ++x) r.push_back(B->Grid[x][Y]);
    return r;
  }
  int Tiles() const {
    int n = 0;
    for (int x = 1; x <= B->Side(); ++x)
      for (int y = 1; y <= B->Side(); ++y) n += B->Grid[x][y] != 0;
    return n;
  }
  void Command(uint32_t C) { Message(B, evCommand, C, nullptr); }
  Tables FileNow() const {
    Tables t;
    const std::string bytes = test::ReadHostFile(HomeFile("qor.tfe"));
    EXPECT_EQ(bytes.size(), sizeof t);
    std::memcpy(&t, bytes.data(), std::min(bytes.size(), sizeof t));
    return t;
  }

  T2048Board* B = nullptr;
  // A new tile goes to the bottom right cell when it is free.
  ScriptedRandom Corner{{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, 0x80000000u, 0x80000000u}};
};

TEST_F(Game2048, EachLineMergesOnceTowardsTheMove) {
  Open(1);
  SetRandomSource(&Corner);
  struct Case {
    std::vector<int32_t> Line;
    uint32_t Command;
    std::vector<int32_t> After;
    int32_t Merges;
  };
  const Case cases[] = {
      {{2, 2, 2, 2}, 12125, {4, 4, 0, 0}, 2},  {{2, 2, 4, 0}, 12125, {4, 4, 0, 0}, 1},
      {{0, 2, 0, 2}, 12125, {4, 0, 0, 0}, 1},  {{4, 4, 8, 8}, 12125, {8, 16, 0, 0}, 2},
      {{2, 2, 2, 0}, 12126, {0, 0, 2, 4}, 1},  {{2, 4, 8, 16}, 12126, {2, 4, 8, 16}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Line[0] << c.Line[1] << c.Line[2] << c.Line[3] << " " << c.Command);
    SetRows({c.Line});
    B->Score = 0;
    Command(c.Command);
    EXPECT_EQ(Row(1), c.After);
    EXPECT_EQ(B->Score, c.Merges);
  }
  // Up and down move the columns.
  SetRows({{2}, {0}, {2}, {4}});
  Command(12124);
  EXPECT_EQ((std::vector<int32_t>{B->Grid[1][1], B->Grid[1][2], B->Grid[1][3]}), (std::vector<int32_t>{4, 4, 0}));
  SetRows({{4}, {0}, {0}, {0}});
  Command(12127);
  EXPECT_EQ(B->Grid[1][4], 4);
}

TEST_F(Game2048, AMoveThatChangesNothingCostsNoUndoLevel) {
  Open(1);
  SetRandomSource(&Corner);
  SetRows({{2}});
  const T2048Board::TGrid start = B->Grid;
  B->Score = 0;
  Command(12125);  // left: nothing moves
  EXPECT_EQ(B->UndoCount, 0);
  EXPECT_EQ(B->Grid, start);
  EXPECT_EQ(Tiles(), 1);
  Command(12126);
  Key(5, os::PcKey::Down);
  Run(20);
  EXPECT_EQ(B->UndoCount, 2);
  EXPECT_NE(B->Grid, start);
  Key(5, os::PcKey::Backspace);
  Run(20);
  Command(11047);
  EXPECT_EQ(B->Grid, start);
  EXPECT_EQ(B->Score, 0);
  Command(11047);
  EXPECT_EQ(B->Grid, start);
  EXPECT_EQ(B->UndoCount, 0);
}

TEST_F(Game2048, AFullBoardWithoutEqualNeighboursEndsAtOnceWithoutAName) {
  Open(0);
  SetRandomSource(&Corner);
  SetRows({{4, 8, 4}, {8, 4, 8}, {4, 8, 0}});
  B->Score = 0;
  B->AddTile();
  EXPECT_EQ(B->Grid[3][3], 2);
  EXPECT_FALSE(B->CanMove());
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_EQ(test::ShownBoxes()[0].Text, "\x03Game over!\r\x03Your score: %d");
  EXPECT_EQ(B->Tables[0][0].Name.view(), "Anonymous");
  EXPECT_EQ(B->Entered, 0);
  EXPECT_FALSE(HomeFileExists("qor.tfe"));
}

TEST_F(Game2048, EndingTheGameTwiceAsksForTheNameOnce) {
  Open(1);
  B->Score = 7;
  Press(os::PcKey::Enter);  // the name as preset
  Press(os::PcKey::Enter);  // the hall of fame
  Command(11202);
  EXPECT_TRUE(Con.ScriptDone());
  Command(11202);
  EXPECT_EQ(test::ShownBoxes().size(), 2u);
  EXPECT_EQ(int32_t{B->Tables[1][0].Score}, 7);
  EXPECT_EQ(int32_t{B->Tables[1][1].Score}, 0);
  EXPECT_EQ(B->Entered, 1);
  // The game goes on; a new one may enter again.
  EXPECT_EQ(B->Score, 7);
  Command(11043);
  EXPECT_EQ(B->Entered, 0);
}

TEST_F(Game2048, AnEntryKeepsEntries11To20OfEveryTableByteForByte) {
  const Tables file = FileTables();
  test::WriteHostFile(HomeFile("qor.tfe"), Bytes(file));
  Open(2);
  B->Score = 975;  // between the third and the fourth entry
  Press(os::PcKey::Enter);
  Press(os::PcKey::Enter);
  Command(11202);
  const Tables back = FileNow();
  for (int m = 0; m < 5; ++m)
    EXPECT_EQ(std::memcmp(&back[m][10], &file[m][10], 10 * sizeof(T2048Entry)), 0) << m;
  EXPECT_EQ(back[2][3].Name.view(), "Anonymous");
  EXPECT_EQ(int32_t{back[2][3].Score}, 975);
  EXPECT_EQ(back[2][4].Name.view(), "t2e3");
  EXPECT_EQ(back[2][9].Name.view(), "t2e8");
  EXPECT_EQ(std::memcmp(&back[1], &file[1], sizeof back[1]), 0);
}

TEST_F(Game2048, DamagedScoreFilesAreReportedAndLeftUntilTheNextEntry) {
  Tables file = FileTables();
  file[3][14].Mode = 9;
  const std::string badMode = Bytes(file);
  test::WriteHostFile(HomeFile("qor.tfe"), badMode);
  Open(1);
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_NE(test::ShownBoxes()[0].Text.find("qor.tfe"), std::string::npos);
  // From entry 15 on every table is reset, before it kept.
  for (int m = 0; m < 5; ++m) {
    EXPECT_EQ(B->Tables[m][13].Name.view(), "t" + std::to_string(m) + "e13");
    EXPECT_EQ(B->Tables[m][14].Name.view(), "Anonymous");
    EXPECT_EQ(B->Tables[m][19].Mode, m);
  }
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.tfe")), badMode);
  B->Score = 2000;
  Press(os::PcKey::Enter);
  Press(os::PcKey::Enter);
  Command(11202);
  EXPECT_EQ(FileNow()[3][14].Name.view(), "Anonymous");
  // A file of another size: the defaults, the file as it was.
  FreeObject(WindowOf(B));
  test::WriteHostFile(HomeFile("qor.tfe"), "short");
  test::ShownBoxes().clear();
  Open(1);
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_EQ(B->Tables[1][0].Name.view(), "Anonymous");
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.tfe")), "short");
}

TEST_F(Game2048, OnlyANewBoardSizeStartsANewGame) {
  Open(1);
  SetRandomSource(&Corner);
  SetRows({{2, 4}, {8}});
  B->Score = 3;
  ConfigChanged = 0;
  // The grid lines off: the game goes on.
  Press(os::PcKey::Tab);
  Press(os::PcKey::Space);
  Press(os::PcKey::Enter);
  Command(11044);
  EXPECT_EQ(B->Border, 0);
  EXPECT_EQ(GamesData.Border2048, 0);
  EXPECT_EQ(B->Score, 3);
  EXPECT_EQ(Row(1), (std::vector<int32_t>{2, 4, 0, 0}));
  EXPECT_EQ(ConfigChanged, 1);
  // 5 x 5: a new game.
  Press(os::PcKey::Down);
  Press(os::PcKey::Enter);
  Command(11044);
  EXPECT_EQ(B->Mode, 2);
  EXPECT_EQ(B->Side(), 5);
  EXPECT_EQ(uint16_t{GamesData.Mode2048}, 2);
  EXPECT_EQ(B->Score, 0);
  EXPECT_EQ(Tiles(), 1);
}

TEST_F(Game2048, AStoredWindowComesBackPlayableAsTheOpenOne) {
  const Tables file = FileTables();
  test::WriteHostFile(HomeFile("qor.tfe"), Bytes(file));
  Open(1);
  Command(12126);
  AnswerBoxes(os::PcKey::Esc);
  FreeObject(App);
  EXPECT_EQ(Board2048, nullptr);
  App = new TShellApp;
  EXPECT_EQ(BoxTexts, std::vector<std::string>{});
  B = Board2048;
  ASSERT_NE(B, nullptr);
  auto* w = dynamic_cast<T2048Window*>(WindowOf(B));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Owner, Framework.Desktop);
  ASSERT_NE(B->Panel, nullptr);
  EXPECT_EQ(B->Panel->Board, B);
  // The settings and the tables are the file's; a new game is on.
  EXPECT_EQ(B->Mode, 1);
  EXPECT_EQ(B->Tables[1][0].Name.view(), "t1e0");
  EXPECT_EQ(Tiles(), 1);
  Exec(cm2048);
  EXPECT_EQ(Board2048, B);
  EXPECT_EQ(Framework.Desktop->Current, w);
  SetRandomSource(&Corner);
  SetRows({{0, 0, 0, 2}});
  Key(5, os::PcKey::Left);
  Run(20);
  EXPECT_EQ(B->Grid[1][1], 2);
  EXPECT_EQ(Tiles(), 2);
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.tfe")), Bytes(file));
}

TEST_F(Game2048, TheBoardJoinsNoTimer) {
  Open(1);
  const auto& t = Framework.TimerViews;
  EXPECT_EQ(std::find(t.begin(), t.end(), B), t.end());
}

}  // namespace
}  // namespace qor
