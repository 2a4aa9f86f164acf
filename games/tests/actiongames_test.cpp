// What the action games share: each exists once and its command selects
// the open window, none opens without the games bit, each answers its
// title, and a button with the focus reaches its game.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "core/langtext.h"
#include "games/action/cells.h"
#include "games/action/crux.h"
#include "games/action/game2048.h"
#include "games/action/maze.h"
#include "games/common/gamekit.h"
#include "games/tests/actionkit.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "ui/controls/buttons.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

struct Game {
  uint32_t Command;
  const char* Title;
  TView* (*Board)();  // the view that answers the title
};
const Game kGames[] = {
    {11499, "Crux", [] { return static_cast<TView*>(CruxWindow); }},
    {62008, "PacMan", [] { return static_cast<TView*>(PacField); }},
    {3077, "Same Game", [] { return static_cast<TView*>(CellField); }},
    {3081, "2048", [] { return static_cast<TView*>(Board2048); }},
};

class ActionGames : public test::ActionTest {
 protected:
  // The maze's window goes into the desktop on 27 rows and more.
  void SetUp() override {
    ActionTest::SetUp();
    Con.Resize(80, 30);
    Run(100);
  }
};

TEST_F(ActionGames, ASecondCommandSelectsTheOpenWindowAndEachAnswersItsTitle) {
  for (const Game& g : kGames) {
    SCOPED_TRACE(g.Title);
    Exec(g.Command);
    TView* board = g.Board();
    ASSERT_NE(board, nullptr);
    TWindow* window = WindowOf(board) ? WindowOf(board) : dynamic_cast<TWindow*>(board);
    ASSERT_EQ(Framework.Desktop->Current, window);
    String title;
    Message(board, evCommand, cmGetTitle, &title);
    EXPECT_EQ(title.view(), g.Title);
    Exec(17119);  // a Life window in front of it
    ASSERT_NE(Framework.Desktop->Current, window);
    Exec(g.Command);
    EXPECT_EQ(Framework.Desktop->Current, window);
    int same = 0;
    Framework.Desktop->ForEach([&](TView* V) { same += typeid(*V) == typeid(*window); });
    EXPECT_EQ(same, 1);
  }
}

TEST_F(ActionGames, WithoutTheGamesBitNoneOpens) {
  SystemSetup.Advanced &= ~0x10;
  for (const Game& g : kGames) {
    Exec(g.Command);
    EXPECT_EQ(g.Board(), nullptr) << g.Title;
  }
  EXPECT_TRUE(test::ShownBoxes().empty());
}

TEST_F(ActionGames, AFocusedButtonReachesItsGame) {
  // Each game's score made dirty; its New button, focused and pressed with
  // Space, starts a new game.
  struct Case {
    uint32_t Command;
    const char* Title;
    int32_t* (*Score)();
  };
  const Case cases[] = {
      {11499, "Crux", [] { return &CruxWindow->Field->Stats->Score; }},
      {62008, "PacMan", [] { return &PacField->Score; }},
      {3077, "Same Game", [] { return &CellField->Score; }},
      {3081, "2048", [] { return &Board2048->Score; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Exec(c.Command);
    *c.Score() = 77;
    auto* window = dynamic_cast<TGroup*>(Framework.Desktop->Current);
    ASSERT_NE(window, nullptr);
    TButton* button = nullptr;
    window->ForEach([&](TView* V) {
      if (auto* b = dynamic_cast<TButton*>(V); b && PStrView(b->Title) == LangText(kGameNewText).view()) button = b;
    });
    ASSERT_NE(button, nullptr);
    button->Select();
    Key(5, os::PcKey::Space);
    Run(40);
    EXPECT_EQ(*c.Score(), 0);
  }
}

}  // namespace
}  // namespace qor
