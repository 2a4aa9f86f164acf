// The falling-blocks game in QOR itself on a real terminal: opened from
// the menu bar, a piece moved and dropped, and the panel's score changing
// when it lands.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Quote;
using test::TmuxServer;
using test::WaitFor;

TEST(BlocksInQor, OpensFromTheMenuAndScoresADroppedPieceInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  TmuxServer tmux;
  const std::string run = "HOME=" + Quote(home) + " QOR=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home) + " " +
                          Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET";
  ASSERT_TRUE(tmux.Start("sh -c " + Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  // The game's score is the first "Score: " of the screen, the best
  // record's the second.
  const auto score = [&] {
    const std::string screen = tmux.Capture();
    const std::size_t at = screen.find("Score: ");
    return at == std::string::npos ? std::string() : screen.substr(at + 7, screen.find(' ', at + 7) - at - 7);
  };
  // The first start's about box.
  ASSERT_TRUE(WaitFor([&] { return shows("FREEWARE"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !shows("FREEWARE"); })) << tmux.Capture();
  // Tools, Games, Tetris by their hot letters.
  tmux.Keys("F10");
  ASSERT_TRUE(WaitFor([&] { return shows("Files"); })) << tmux.Capture();
  tmux.Keys("t");
  ASSERT_TRUE(WaitFor([&] { return shows("Games"); })) << tmux.Capture();
  tmux.Keys("g");
  ASSERT_TRUE(WaitFor([&] { return shows("Tetris") && shows("Piton"); })) << tmux.Capture();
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
