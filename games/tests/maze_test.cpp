// The maze game opened through its executor row: the tunnels, the step
// delays by round, turns into walls, the round's ends and their messages,
// the picture, and the closing: its box only when the user closes the
// window, qor.man written but never over a damaged file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/random.h"
#include "games/action/maze.h"
#include "games/common/gamekit.h"
#include "games/tests/actionkit.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"
#include "ui/controls/inputline.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

constexpr uint32_t cmMaze = 62008;
constexpr const char* kThanks = "\x03Thanks for the game.";

// A row of the maze as drawn: walls light shade, corridors the cookie "o".
std::string Drawn(std::string_view Row) {
  std::string s;
  for (char c : Row) s += c == '#' ? "░" : "o";
  return s;
}

class Maze : public test::ActionTest {
 protected:
  // On a screen of 30 rows the window is inserted into the desktop.
  void Open() {
    Con.Resize(80, 30);
    Run(100);
    Exec(cmMaze);
    F = PacField;
    ASSERT_NE(F, nullptr);
  }
  // Monsters where they meet nothing: monster 1 at (X, Y), the others in
  // the top left corridor.
  void PlaceMonsters(int X, int Y) {
    const int at[4][2] = {{X, Y}, {1, 1}, {3, 1}, {5, 1}};
    for (int m = 1; m <= 4; ++m) {
      F->MonsterX[m] = F->MonsterNewX[m] = at[m - 1][0];
      F->MonsterY[m] = F->MonsterNewY[m] = at[m - 1][1];
    }
  }
  void PlaceHero(int X, int Y, int Wanted, int Going) {
    F->PacX = F->PacPrevX = X;
    F->PacY = F->PacPrevY = Y;
    F->WantedDir = Wanted;
    F->HeroDir = Going;
  }
  // The tick, due now.
  void Tick() {
    F->LastStep = StepTime() - 10 * F->TickInterval;
    F->Update();
  }
  std::vector<std::string> Texts() const { return BoxTextsShown(); }

  TPacField* F = nullptr;
  // Every real number is near 1: the monsters go along their major axis.
  ScriptedRandom Major{{0xFFFFFFFFu}};
};

TEST_F(Maze, HeroAndMonstersPassTheTunnelsBothWays) {
  Open();
  struct HeroCase {
    int X, Y, Dir, ToX;
  };
  const HeroCase heroes[] = {{0, 4, 4, 39}, {39, 4, 6, 0}, {0, 20, 4, 39}, {39, 20, 6, 0}};
  for (const HeroCase& c : heroes) {
    SCOPED_TRACE(testing::Message() << "hero " << c.X << "," << c.Y);
    PlaceMonsters(1, 23);
    PlaceHero(c.X, c.Y, c.Dir, c.Dir);
    F->PacHeroStep();
    EXPECT_EQ(F->PacX, c.ToX);
    EXPECT_EQ(F->PacY, c.Y);
  }
  // A monster far from the hero, in the other half, makes for a tunnel.
  SetRandomSource(&Major);
  struct MonsterCase {
    int X, Y, HeroX, ToX, ToY;
  };
  const MonsterCase monsters[] = {{1, 20, 35, 39, 20}, {38, 20, 5, 0, 20}, {38, 4, 5, 0, 4}, {1, 4, 35, 39, 4}};
  for (const MonsterCase& c : monsters) {
    SCOPED_TRACE(testing::Message() << "monster " << c.X << "," << c.Y);
    PlaceMonsters(c.X, c.Y);
    PlaceHero(c.HeroX, 14, 6, 6);
    F->PacMonsterStep();
    F->PacMonsterStep();
    EXPECT_EQ(F->MonsterX[1], c.ToX);
    EXPECT_EQ(F->MonsterY[1], c.ToY);
  }
}

TEST_F(Maze, TheStepDelayFallsWithTheRoundsAndComesBackAt10) {
  Open();
  struct Case {
    int Difficulty, Round, Delay;
  };
  const Case cases[] = {{1, 1, 33}, {1, 17, 1}, {1, 18, 10}, {2, 1, 20}, {4, 5, 0}, {4, 6, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Difficulty << " " << c.Round);
    F->Difficulty = c.Difficulty;
    F->Round = c.Round;
    F->PacNewRound();
    EXPECT_EQ(F->StepDelay, c.Delay);
  }
  // A tick takes its 85 ms and a delay for the hero and each monster.
  F->Difficulty = 1;
  F->Round = 1;
  F->PacNewRound();
  const int64_t now = StepTime();
  F->LastStep = now - F->TickInterval;
  F->Update();
  EXPECT_EQ(F->LastStep, now + 5 * 33 * 10);
}

TEST_F(Maze, ATurnIntoAWallKeepsTheHeroGoingAndADeadEndStopsIt) {
  Open();
  PlaceMonsters(1, 23);
  struct Case {
    const char* What;
    int X, Y, Wanted, Going, ToX, ToY, Dir;
  };
  const Case cases[] = {
      {"a turn", 20, 14, 8, 6, 20, 13, 8},
      {"a turn into a wall", 10, 14, 8, 6, 11, 14, 6},
      {"a dead end", 38, 14, 8, 6, 38, 14, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    PlaceHero(c.X, c.Y, c.Wanted, c.Going);
    F->PacHeroStep();
    EXPECT_EQ(F->PacX, c.ToX);
    EXPECT_EQ(F->PacY, c.ToY);
    EXPECT_EQ(F->HeroDir, c.Dir);
  }
}

TEST_F(Maze, AMeetingEitherWayEndsTheRoundDevoured) {
  Open();
  SetRandomSource(&Major);
  struct Case {
    const char* What;
    int HeroX, HeroY, MonsterX, MonsterY;
  };
  const Case cases[] = {
      {"the hero onto a monster", 20, 14, 21, 14},
      {"a monster onto the hero", 38, 14, 38, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test::ShownBoxes().clear();
    const int round = F->Round;
    PlaceMonsters(c.MonsterX, c.MonsterY);
    PlaceHero(c.HeroX, c.HeroY, 6, 6);
    F->Score = 57;
    const int64_t before = Con.Now();
    Tick();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].substr(0, 44), "\x03You have been devoured by a greedy monster!");
    EXPECT_GE(Con.Now() - before, 1000);
    // The next round starts at once, the score kept.
    EXPECT_EQ(F->Round, round + 1);
    EXPECT_EQ(F->Score, 57);
    EXPECT_FALSE(F->Devoured);
    EXPECT_FALSE(F->Paused);
  }
}

TEST_F(Maze, OutOfOxygenShowsItsMessageAndTheHallOfFame) {
  Open();
  PlaceMonsters(1, 23);
  PlaceHero(38, 14, 6, 6);
  F->Oxygen = 1;
  F->Score = 300;
  std::string fameTitle;
  Press(os::PcKey::Enter);  // the name as preset
  Then([&] {
    if (auto* d = dynamic_cast<TWindow*>(Framework.TopView)) fameTitle = PStrValue(d->Title).str();
  });
  Press(os::PcKey::Enter);
  Tick();
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts()[0], "\x03You didn't manage the round.\r\x03\r\x03Oxygen exhausted - sorry!\r\x03You got %d points.");
  EXPECT_EQ(fameTitle, "PackMan Hall of Fame");
  EXPECT_EQ(F->Fame[0].Name.view(), "Anonymous");
  EXPECT_EQ(int32_t{F->Fame[0].Score}, 300);
  EXPECT_EQ(int32_t{F->Fame[0].Round}, 1);
  EXPECT_EQ(int32_t{F->Fame[1].Score}, 200);
  EXPECT_EQ(F->Round, 2);
}

TEST_F(Maze, ThePictureShowsRows1To23WithTheGlyphsOfTheSettings) {
  GamesData.PacManCookie = "o";
  GamesData.PacManMonster = "M";
  GamesData.PacManEaten = "-";
  SystemColors.CurPalType = 0;
  Open();
  EXPECT_EQ(F->Size.Y, 23);
  // Round 1 at difficulty 1: the walls are light shade in magenta on black.
  EXPECT_EQ(ViewGlyphs(F, 0, 0, 40), Drawn("#.....#..........................#.....#"));
  EXPECT_EQ(ViewGlyphs(F, 0, 1, 40), Drawn("#.###.#.###########..###########.#.....#"));
  EXPECT_EQ(ViewGlyphs(F, 0, 22, 40), Drawn("#.....#................................#"));
  EXPECT_EQ(ViewAttr(F, 0, 0), 0x05);
  EXPECT_EQ(ViewAttr(F, 1, 0), 0x17);
  EXPECT_EQ(ViewGlyphs(F, 7, 4, 1), "M");
  EXPECT_EQ(ViewAttr(F, 7, 4), 0x40);
  // The hero's first step up leaves the eaten glyph behind it.
  PlaceMonsters(1, 23);
  Tick();
  Run(20);
  EXPECT_EQ(ViewGlyphs(F, 20, 13, 1), "-");
  EXPECT_NE(ViewGlyphs(F, 20, 12, 1), "o");
}

TEST_F(Maze, TheStatusShowsItsNumbersHighlightedInOneColumn) {
  Open();
  F->Round = 3;
  F->Difficulty = 2;
  F->Score = 45;
  F->Oxygen = 1999;
  TPacStatus* s = F->StatusView;
  s->DrawView();
  const char* rows[] = {"\u2502Round:   3   ", "\u2502Level:   2   ", "\u2502Cookies: 45  ", "\u2502Oxygen:  1999"};
  for (int y = 1; y <= 4; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(ViewGlyphs(s, 0, y, 14), rows[y - 1]);
    EXPECT_NE(ViewAttr(s, 10, y), ViewAttr(s, 1, y));
  }
}

TEST_F(Maze, TheSetupTakesTheSettingsAndAnEmptiedGlyphKeepsItsOwn) {
  Open();
  F->Round = 4;
  ConfigChanged = 0;
  Press(os::PcKey::Down);  // difficulty 2
  Press(os::PcKey::Tab);
  Press(os::PcKey::Tab);     // the cookie's line, its glyph selected
  Press(os::PcKey::Delete);  // emptied
  bool emptied = false;
  Then([&] {
    // The cookie's line: the first of the three, on row 9.
    if (auto* d = dynamic_cast<TGroup*>(Framework.TopView))
      d->ForEach([&](TView* V) {
        if (auto* line = dynamic_cast<TInputLine*>(V); line && line->Origin.Y == 9) emptied = line->Data.empty();
      });
  });
  Press(os::PcKey::Tab);
  TypeText("x");  // the monster's
  Press(os::PcKey::Enter);
  Message(F, evCommand, 19001, nullptr);
  EXPECT_TRUE(Con.ScriptDone());
  EXPECT_TRUE(emptied);
  EXPECT_EQ(uint16_t{GamesData.PacManLevel}, 1);
  EXPECT_EQ(F->Difficulty, 2);
  EXPECT_EQ(GamesData.PacManCookie.view(), "\x03");
  EXPECT_EQ(F->CookieChar, 0x03);
  EXPECT_EQ(GamesData.PacManMonster.view(), "x");
  EXPECT_EQ(F->MonsterChar, 'x');
  EXPECT_EQ(ConfigChanged, 1);
  // A new game began.
  EXPECT_EQ(F->Round, 1);
  EXPECT_FALSE(F->Paused);
}

TEST_F(Maze, TheClosingBoxComesOnlyWhenTheUserClosesAndQorManIsWritten) {
  // Esc in the window of the desktop.
  Open();
  Key(5, os::PcKey::Esc);
  Run(50);
  EXPECT_EQ(PacField, nullptr);
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_EQ(test::ShownBoxes()[0].Text, kThanks);
  EXPECT_EQ(test::ShownBoxes()[0].Options, 0x402u);
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.man")).size(), 390u);
  // The application ending with the window open asks nothing.
  std::remove(HomeFile("qor.man").c_str());
  test::ShownBoxes().clear();
  Exec(cmMaze);
  ASSERT_NE(PacField, nullptr);
  FreeObject(App);
  App = new TShellApp;
  EXPECT_EQ(PacField, nullptr);
  EXPECT_TRUE(test::ShownBoxes().empty());
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.man")).size(), 390u);
}

TEST_F(Maze, OnA25RowScreenTheWindowRunsModallyAndItsBoxesInTheApplication) {
  ASSERT_LT(ScreenHeight, 27);
  bool modal = false;
  Then([&] { modal = PacField && (WindowOf(PacField)->State & sfModal); });
  Press(os::PcKey::Esc);
  Exec(cmMaze);
  EXPECT_TRUE(modal);
  EXPECT_EQ(PacField, nullptr);
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_EQ(test::ShownBoxes()[0].Text, kThanks);
  EXPECT_EQ(test::ShownBoxes()[0].Options, 0x482u);
  EXPECT_TRUE(HomeFileExists("qor.man"));
}

TEST_F(Maze, ADamagedScoreFileIsLeftAsItIs) {
  test::WriteHostFile(HomeFile("qor.man"), "not a hall of fame");
  Open();
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_NE(test::ShownBoxes()[0].Text.find("qor.man"), std::string::npos);
  EXPECT_EQ(int32_t{F->Fame[0].Score}, 200);
  Key(5, os::PcKey::Esc);
  Run(50);
  EXPECT_EQ(test::ShownBoxes().back().Text, kThanks);
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.man")), "not a hall of fame");
}

}  // namespace
}  // namespace qor
