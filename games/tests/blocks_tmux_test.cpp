// The falling-blocks game in QOR itself on a real terminal: opened from
// the menu bar, a piece moved and dropped, and the panel's score changing
// when it lands.
#include <gtest/gtest.h>

#include <string>

#include "games/tests/tmuxgames.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::TmuxServer;
using test::WaitFor;

TEST(BlocksInQor, OpensFromTheMenuAndScoresADroppedPieceInTmux) {
  test::RequireTmux();
  TmuxServer tmux;
  ASSERT_TRUE(test::OpenGamesMenu(tmux));
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  // The game's score is the first "Score: " of the screen, the best
  // record's the second.
  const auto score = [&] {
    const std::string screen = tmux.Capture();
    const std::size_t at = screen.find("Score: ");
    return at == std::string::npos ? std::string() : screen.substr(at + 7, screen.find(' ', at + 7) - at - 7);
  };
  tmux.Keys("t");
  ASSERT_TRUE(WaitFor([&] { return shows("Records") && shows("Lines: 0"); })) << tmux.Capture();
  EXPECT_EQ(score(), "0");
  // Moved, dropped: it lands at the next step and scores.
  tmux.Keys("Left");
  tmux.Keys("Right");
  tmux.Keys("Right");
  tmux.Keys("Down");
  ASSERT_TRUE(WaitFor([&] { return score() != "0" && !score().empty(); })) << tmux.Capture();
  EXPECT_GT(std::stoi(score()), 0) << tmux.Capture();
}

}  // namespace
}  // namespace qor
