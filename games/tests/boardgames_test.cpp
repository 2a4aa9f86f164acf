// What the board games share: a game that exists once is selected by its
// command, only Life opens without the games bit, the boards answer their
// titles and close their windows with Esc, and keys the boards leave go to
// the command line.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "games/board/gomoku.h"
#include "games/board/life.h"
#include "games/board/maxit.h"
#include "games/board/memory.h"
#include "games/board/puzzle.h"
#include "games/common/gamekit.h"
#include "games/tests/boardkit.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using Boards = test::BoardTest;

constexpr uint32_t kSingleGames[] = {19031, 17147, 17116, 11601};

TEST_F(Boards, ASecondCommandSelectsTheOpenWindow) {
  for (uint32_t c : kSingleGames) {
    SCOPED_TRACE(c);
    Exec(c);
    TView* game = Framework.Desktop->Current;
    ASSERT_NE(game, nullptr);
    Exec(17119);  // a Life window in front of it
    ASSERT_NE(Framework.Desktop->Current, game);
    Exec(c);
    EXPECT_EQ(Framework.Desktop->Current, game);
    int same = 0;
    Framework.Desktop->ForEach([&](TView* V) { same += typeid(*V) == typeid(*game); });
    EXPECT_EQ(same, 1);
  }
}

TEST_F(Boards, WithoutTheGamesBitOnlyLifeOpens) {
  SystemSetup.Advanced &= ~0x10;
  for (uint32_t c : kSingleGames) Exec(c);
  Key(5, os::PcKey::Esc);  // the minesweeper would run modally
  Exec(17069);
  EXPECT_EQ(GomokuBoard, nullptr);
  EXPECT_EQ(MaxitBoard, nullptr);
  EXPECT_EQ(MemoryBoard, nullptr);
  EXPECT_EQ(PuzzleWindow, nullptr);
  EXPECT_TRUE(test::ShownBoxes().empty());
  Exec(17119);
  EXPECT_EQ(CountWindows<TLifeWindow>(), 1);
}

TEST_F(Boards, TheBoardsAnswerTheirTitlesAndEscClosesTheirWindows) {
  struct Case {
    uint32_t Command;
    const char* Title;
    TView* (*Board)();
  };
  // Esc reaches the board: the command line does not take it for the user
  // screen (Interface Setup Options 0x04).
  UiSettings.InterfaceOptions &= ~0x04u;
  const Case cases[] = {
      {19031, "Gomoku", [] { return static_cast<TView*>(GomokuBoard); }},
      {17147, "Maxit", [] { return static_cast<TView*>(MaxitBoard); }},
      {17116, "Memory Game", [] { return static_cast<TView*>(MemoryBoard); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(c.Command);
    TView* board = c.Board();
    ASSERT_NE(board, nullptr);
    String title;
    Message(board, evCommand, cmGetTitle, &title);
    EXPECT_EQ(title.view(), c.Title);
    Key(5, os::PcKey::Esc);
    Run(30);
    EXPECT_EQ(c.Board(), nullptr);
  }
}

TEST_F(Boards, AKeyWithACharacterGoesOnToTheCommandLine) {
  ASSERT_NE(UiSeams.Shell.CommandLine(), nullptr);
  CmdLineText.clear();
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = 'q';
  EXPECT_TRUE(PassToCommandLine(e));
  EXPECT_EQ(CmdLineText.view(), "q");
  e.What = evKeyDown;
  e.Key.KeyCode = os::kbF4;
  EXPECT_FALSE(PassToCommandLine(e));
  EXPECT_EQ(e.What, evKeyDown);
}

}  // namespace
}  // namespace qor
