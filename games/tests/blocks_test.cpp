// The falling-blocks game opened through its executor row: the fall by
// level, the landing's points and the empty well's bonus, the level rule,
// the drop, the refused turn, the pause; the score file the configuration
// names; the game kept in the desktop file, a newer score file than the
// stored tables, and damaged stored blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/streams.h"
#include "games/arcade/blocks.h"
#include "games/tests/arcadekit.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr uint32_t cmBlocks = 3043;

// A score file of two tables: the first record of each named and scored,
// the rest defaults.
std::string ScoreFile(const std::string& Name, int32_t Score, int32_t Records = 1) {
  std::array<TLevelFame, 20> t;
  t.fill(DefaultLevelFame("nobody"));
  for (int32_t i = 0; i < Records; ++i) {
    t[static_cast<std::size_t>(i)] = DefaultLevelFame(Name + std::to_string(i));
    t[static_cast<std::size_t>(i)].Score = Score - i;
  }
  return std::string(reinterpret_cast<const char*>(t.data()), sizeof t);
}

class Blocks : public test::ArcadeTest {
 protected:
  void Open(int32_t Level = 1) {
    GamesData.TetrisLevel = static_cast<uint16_t>(Level - 1);
    Exec(cmBlocks);
    B = BlocksBoard;
    ASSERT_NE(B, nullptr);
  }
  TBlocksGame& G() { return B->Game; }
  // The square (kind 3) or the bar (kind 2) at (X, Y), as the table gives
  // their shapes.
  void Piece(int32_t Kind, int8_t X, int8_t Y) {
    static const TBlocksCell kSquare[5] = {{2, 2}, {2, 3}, {3, 2}, {3, 3}, {0, 0}};
    static const TBlocksCell kBar[5] = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {0, 0}};
    G().Kind = Kind;
    std::memcpy(G().Shape, Kind == 3 ? kSquare : kBar, sizeof G().Shape);
    G().X = X;
    G().Y = Y;
  }
  // The row of the piece's lowest cell.
  int32_t Bottom() {
    int32_t r = -99;
    for (int32_t i = 0; i < TBlocksBoard::PieceCells(G().Kind); ++i) r = std::max(r, G().Y + G().Shape[i].Row);
    return r;
  }
  void FillRow(int32_t Row, uint8_t Colour, std::vector<int32_t> Except = {}) {
    for (int32_t c = 1; c <= 12; ++c)
      if (std::find(Except.begin(), Except.end(), c) == Except.end()) B->SetCell(Row, c, Colour);
  }
  int32_t FilledCells() {
    int32_t n = 0;
    for (int32_t r = 0; r < 19; ++r)
      for (int32_t c = 1; c <= 12; ++c) n += B->Cell(r, c) != 0;
    return n;
  }
  TBlocksBoard* B = nullptr;
};

TEST_F(Blocks, APieceFallsARowPerIntervalOfItsLevel) {
  struct Case {
    int32_t Level;
    int64_t Ms;
  };
  for (const Case c : {Case{1, 1600}, Case{5, 500}, Case{10, 80}}) {
    SCOPED_TRACE(c.Level);
    Open(c.Level);
    const int8_t start = G().Y;
    Run(5);
    const int8_t y = G().Y;
    EXPECT_EQ(y, start + 1) << "the first step comes at once";
    Run(c.Ms - 10);
    EXPECT_EQ(G().Y, y);
    Run(20);
    EXPECT_EQ(G().Y, y + 1);
    Run(c.Ms);
    EXPECT_EQ(G().Y, y + 2);
    CloseWindowHolding(B);
  }
}

TEST_F(Blocks, ALandingScoresAndAnEmptiedWellAddsItsBonus) {
  struct Case {
    int32_t Level;
    bool Preview;
    bool LeaveABlock;
    int32_t Score;
  };
  // Landing at Y 15: (4 x 2 + 6 x level) x (10 - 3 x preview) div 10; rows
  // 17 and 18 go for (0 + 2) x 30 and (1 + 1) x 30; an empty well adds
  // level x 300, reduced as the landing.
  const Case cases[] = {
      {3, false, false, 26 + 120 + 900},
      {3, true, false, 18 + 120 + 630},
      {3, false, true, 26 + 120},
      {10, false, false, 68 + 120 + 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Level * 10 + c.Preview);
    Open(c.Level);
    G().Preview = c.Preview;
    Piece(3, 4, 15);  // the square falls into columns 7 and 8
    FillRow(17, 9, {7, 8});
    FillRow(18, 10, {7, 8});
    if (c.LeaveABlock) B->SetCell(5, 1, 11);
    B->DropStep();
    EXPECT_EQ(int32_t{G().Score}, c.Score);
    EXPECT_EQ(int32_t{G().Lines}, 2);
    EXPECT_EQ(FilledCells(), c.LeaveABlock ? 1 : 0);
    CloseWindowHolding(B);
  }
}

TEST_F(Blocks, TheLevelRisesWithTheRowsClearedSinceTheStartLevel) {
  struct Case {
    int32_t Lines;
    int32_t Level;
  };
  Open(5);
  for (const Case c : {Case{50, 5}, Case{51, 6}, Case{69, 6}, Case{71, 7}, Case{500, 10}}) {
    SCOPED_TRACE(c.Lines);
    G().CurLevel = 5;
    G().Lines = c.Lines;
    Piece(2, 4, 14);  // lands on the floor, clearing nothing
    B->DropStep();
    EXPECT_EQ(int32_t{G().CurLevel}, c.Level);
    EXPECT_EQ(int32_t{G().Interval}, TBlocksBoard::LevelInterval(c.Level));
  }
}

TEST_F(Blocks, DownDropsThePieceWhichStillMovesSidewaysUntilTheNextStep) {
  Open(1);
  Run(5);
  const int32_t kind = G().Kind;
  Key(10, os::PcKey::Down);
  Run(30);
  EXPECT_EQ(Bottom(), 18);
  EXPECT_EQ(int32_t{G().Kind}, kind);
  EXPECT_EQ(FilledCells(), 0) << "it lands at the next step";
  const int8_t x = G().X;
  Key(10, os::PcKey::Left);
  Run(30);
  EXPECT_EQ(G().X, x - 1);
  Run(1600);
  EXPECT_EQ(FilledCells(), TBlocksBoard::PieceCells(kind));
  // The blank is the Down key too.
  const int8_t y = G().Y;
  Key(10, os::PcKey::Space);
  Run(30);
  EXPECT_GT(G().Y, y);
  EXPECT_TRUE(CmdLineText.empty());
}

TEST_F(Blocks, ATurnThatWouldPushACellIntoTheWallIsRefused) {
  Open();
  // The upright bar at the left wall: turned, it would lie in columns 0-3.
  Piece(2, -2, 2);
  const std::vector<int8_t> before(reinterpret_cast<int8_t*>(G().Shape), reinterpret_cast<int8_t*>(G().Shape) + 10);
  B->Turn();
  EXPECT_EQ(std::vector<int8_t>(reinterpret_cast<int8_t*>(G().Shape), reinterpret_cast<int8_t*>(G().Shape) + 10),
            before);
  // One column further right it turns.
  G().X = -1;
  B->Turn();
  EXPECT_EQ(G().Shape[0].Row, 3);
  EXPECT_EQ(G().Shape[0].Column, 1);
  EXPECT_EQ(G().Shape[3].Column, 4);
}

TEST_F(Blocks, AButtonTakingTheFocusPausesAndThePauseCommandContinues) {
  Open(10);
  Run(5);
  Key(5, os::PcKey::Tab);
  Run(20);
  EXPECT_TRUE(G().Stopped);
  const int8_t y = G().Y;
  Run(500);
  EXPECT_EQ(G().Y, y);
  EXPECT_EQ(B->TimerInterval, 0u) << "a paused game has no timer";
  Message(B, evCommand, cmArcadePause, nullptr);
  EXPECT_FALSE(G().Stopped);
  Run(200);
  EXPECT_GT(G().Y, y);
}

TEST_F(Blocks, TheScoreFileFollowsTheTetrisKeyOfTheConfigurationInForce) {
  ConfigSets[0].Tetris = "first.tet";
  ConfigSets[1].Tetris = "second.tet";
  test::WriteHostFile(HomeFile("first.tet"), ScoreFile("ann", 500));
  test::WriteHostFile(HomeFile("second.tet"), ScoreFile("bob", 700));
  struct Case {
    uint8_t Language;
    const char* Leader;
  };
  for (const Case c : {Case{0, "ann0"}, Case{1, "bob0"}}) {
    Language = c.Language;
    Open();
    EXPECT_EQ(B->Table()[0].Name.view(), c.Leader);
    CloseWindowHolding(B);
  }
  // A result goes into the file read.
  Language = 1;
  Open();
  G().Score = 800;
  Press(os::PcKey::Enter);  // the name
  Press(os::PcKey::Enter);  // the table
  B->EnterHallOfFame();
  const std::string file = test::ReadHostFile(HomeFile("second.tet"));
  ASSERT_EQ(file.size(), 740u);
  EXPECT_EQ(file.substr(1, 9), "Anonymous");
  EXPECT_EQ(file.substr(37 + 1, 4), "bob0");
  EXPECT_EQ(test::ReadHostFile(HomeFile("first.tet")), ScoreFile("ann", 500));
}

TEST_F(Blocks, ARunningGameComesBackFromTheDesktopFile) {
  Open(3);
  Run(5);
  FillRow(18, 12, {1});
  B->SetCell(17, 4, 15);
  G().Score = 4321;
  G().Lines = 7;
  B->Move(0, 2);
  B->Turn();
  const TBlocksGame before = G();
  Restart();
  B = BlocksBoard;
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(std::memcmp(G().Grid, before.Grid, sizeof before.Grid), 0);
  EXPECT_EQ(int32_t{G().Kind}, int32_t{before.Kind});
  EXPECT_EQ(std::memcmp(G().Shape, before.Shape, sizeof before.Shape), 0);
  EXPECT_EQ(G().X, before.X);
  EXPECT_EQ(G().Y, before.Y);
  EXPECT_EQ(int32_t{G().Score}, 4321);
  EXPECT_EQ(int32_t{G().Lines}, 7);
  EXPECT_EQ(int32_t{G().CurLevel}, 3);
  ASSERT_NE(B->Panel, nullptr);
  EXPECT_EQ(B->Panel->Board, B);
  // It plays on.
  Run(1100);
  EXPECT_GT(G().Y, before.Y);
}

TEST_F(Blocks, ANewerScoreFileKeepsItsEntriesAfterTheNextEntry) {
  Open();
  // While the window is kept in the desktop file, another run writes its
  // results.
  test::WriteHostFile(HomeFile("qor.tet"), ScoreFile("new", 900, 3));
  Restart();
  B = BlocksBoard;
  ASSERT_NE(B, nullptr);
  G().Score = 850;
  Press(os::PcKey::Enter);
  Press(os::PcKey::Enter);
  B->EnterHallOfFame();
  const std::string file = test::ReadHostFile(HomeFile("qor.tet"));
  ASSERT_EQ(file.size(), 740u);
  std::vector<std::string> names;
  for (int i = 0; i < 4; ++i) names.push_back(file.substr(37 * i + 1, static_cast<uint8_t>(file[37 * i])));
  EXPECT_EQ(names, (std::vector<std::string>{"new0", "new1", "new2", "Anonymous"}));
  // Without a score file the stored tables stand.
  std::remove(HomeFile("qor.tet").c_str());
  B->Table()[0].Name = "kept";
  Restart();
  ASSERT_NE(BlocksBoard, nullptr);
  EXPECT_EQ(BlocksBoard->Table()[0].Name.view(), "kept");
  EXPECT_EQ(int32_t{BlocksBoard->Table()[0].Score}, 900);
}

TEST_F(Blocks, ADamagedStoredBlockLoadsAsANewGame) {
  struct Case {
    const char* What;
    std::size_t Offset;
    std::vector<uint8_t> Bytes;
  };
  const Case cases[] = {
      {"kind 200", offsetof(TBlocksGame, Kind), {200, 0, 0, 0}},
      {"next kind 99", offsetof(TBlocksGame, NextKind), {99}},
      {"X 100", offsetof(TBlocksGame, X), {100}},
      {"Y -100", offsetof(TBlocksGame, Y), {0x9C}},
      {"a shape row 9", offsetof(TBlocksGame, Shape), {9}},
      {"level 0", offsetof(TBlocksGame, CurLevel), {0, 0, 0, 0}},
      {"start level 11", offsetof(TBlocksGame, StartLevel), {11, 0, 0, 0}},
      {"a kind count of 200", offsetof(TBlocksGame, KindCount), {200}},
      {"a grid value 7", offsetof(TBlocksGame, Grid) + 5 * 16 + 3, {7}},
  };
  Open();
  G().Score = 1234;
  Local<TMemoryStream> stored;
  stored.Put(B);
  ASSERT_EQ(stored.Status, stOk);
  const int64_t block = stored.GetSize() - static_cast<int64_t>(sizeof(TBlocksGame));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Local<TMemoryStream> s;
    stored.Seek(0);
    s.CopyFrom(stored, stored.GetSize());
    s.Seek(block + static_cast<int64_t>(c.Offset));
    s.Write(c.Bytes.data(), c.Bytes.size());
    s.Seek(0);
    auto* loaded = dynamic_cast<TBlocksBoard*>(s.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(int32_t{loaded->Game.Score}, 0);
    EXPECT_LT(int32_t{loaded->Game.Kind}, loaded->Game.KindCount);
    EXPECT_EQ(loaded->Cell(19, 5), 1);
    EXPECT_EQ(int32_t{loaded->Game.CurLevel}, 1);
    // Drawn and played on in a window of its own.
    auto* w = new TDialog(TRect(0, 0, 30, 23), "loaded");
    w->Insert(loaded);
    Framework.Desktop->Insert(w);
    loaded->DrawView();
    loaded->Turn();
    loaded->Move(0, -1);
    loaded->DropStep();
    FreeObject(w);
  }
  // The undamaged block loads as it was.
  stored.Seek(0);
  auto* same = dynamic_cast<TBlocksBoard*>(stored.Get());
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(int32_t{same->Game.Score}, 1234);
  FreeObject(same);
}

TEST_F(Blocks, TheOptionsStartANewGameWithTheirSettingsAndACancelKeepsThePause) {
  Open(5);
  G().Score = 99;
  // The start level 7, the extended pieces, the preview.
  Press(os::PcKey::D7);
  Press(os::PcKey::Tab);
  Press(os::PcKey::Down);
  Press(os::PcKey::Tab);
  Press(os::PcKey::Space);
  Press(os::PcKey::Enter);
  ConfigChanged = 0;
  Message(B, evCommand, cmGameSetup, nullptr);
  EXPECT_EQ(GamesData.TetrisLevel, 6);
  EXPECT_EQ(GamesData.TetrisStyle, 1);
  EXPECT_EQ(GamesData.TetrisOpt, 1);
  EXPECT_EQ(ConfigChanged, 1);
  EXPECT_EQ(int32_t{G().StartLevel}, 7);
  EXPECT_EQ(int32_t{G().Score}, 0);
  EXPECT_EQ(G().KindCount, 27);
  EXPECT_TRUE(G().Preview);
  EXPECT_FALSE(G().Stopped);
  EXPECT_EQ(B->HelpCtx, 16544);
  // Cancelled, the game stays paused as it was.
  G().Score = 5;
  Press(os::PcKey::Esc);
  Message(B, evCommand, cmGameSetup, nullptr);
  EXPECT_TRUE(G().Stopped);
  EXPECT_EQ(int32_t{G().Score}, 5);
}

}  // namespace
}  // namespace qor
