// What the arcade games share: their executor rows open them under the
// games bit only, a second command selects the open window, the boards
// answer their titles and close their windows with Esc, and the stored
// games' types are registered.
#include <gtest/gtest.h>

#include <string>

#include "core/streams.h"
#include "games/arcade/beast.h"
#include "games/arcade/blocks.h"
#include "games/arcade/piton.h"
#include "games/arcade/squares.h"
#include "games/tests/arcadekit.h"
#include "platform/keycodes.h"
#include "shell/base/services.h"
#include "shell/executor.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using Arcade = test::ArcadeTest;

struct Game {
  uint32_t Command;
  const char* Title;
  TView* (*Board)();
};
const Game kGames[] = {
    {3043, "Tetris", [] { return static_cast<TView*>(BlocksBoard); }},
    {3063, "Piton", [] { return static_cast<TView*>(PitonBoard); }},
    {17071, "Squares", [] { return static_cast<TView*>(SquaresBoard); }},
    {17056, "Beast", [] { return static_cast<TView*>(BeastBoard); }},
};

TEST_F(Arcade, EachGameOpensOnceAndAnswersItsTitleAndEscClosesIt) {
  for (const Game& g : kGames) {
    SCOPED_TRACE(g.Title);
    EXPECT_TRUE(ExecutorCarriesOut(g.Command));
    Exec(g.Command);
    TView* board = g.Board();
    ASSERT_NE(board, nullptr);
    TView* window = Framework.Desktop->Current;
    ASSERT_EQ(WindowOf(board), window);
    Exec(17119);  // a Life window in front of it
    Exec(g.Command);
    EXPECT_EQ(Framework.Desktop->Current, window);
    EXPECT_EQ(g.Board(), board);
    String title;
    Message(board, evCommand, cmGetTitle, &title);
    EXPECT_EQ(title.view(), g.Title);
    Key(5, os::PcKey::Esc);
    Run(30);
    EXPECT_EQ(g.Board(), nullptr);
  }
}

TEST_F(Arcade, WithoutTheGamesBitNoneOpens) {
  SystemSetup.Advanced &= ~0x10;
  for (const Game& g : kGames) Exec(g.Command);
  for (const Game& g : kGames) EXPECT_EQ(g.Board(), nullptr) << g.Title;
}

TEST_F(Arcade, TheStoredGamesTypesAreRegistered) {
  for (int32_t n = 6371; n <= 6376; ++n) EXPECT_NE(FindStreamRec(n), nullptr) << n;
  EXPECT_EQ(FindStreamRec(typeid(TBlocksWindow))->ObjType, 6371);
  EXPECT_EQ(FindStreamRec(typeid(TPitonPanel))->ObjType, 6376);
}

}  // namespace
}  // namespace qor
