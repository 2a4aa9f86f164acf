// Gomoku in QOR itself on a real terminal: opened from the menu bar, a
// stone placed with the arrows and Space is answered by the computer's "0".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Lines;
using test::Quote;
using test::TmuxServer;
using test::WaitFor;

TEST(GomokuInQor, OpensFromTheMenuAndAnswersAMoveInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  TmuxServer tmux;
  const std::string run = "HOME=" + Quote(home) + " QOR=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home) + " " +
                          Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET";
  ASSERT_TRUE(tmux.Start("sh -c " + Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  // The first start's about box.
  ASSERT_TRUE(WaitFor([&] { return shows("FREEWARE"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !shows("FREEWARE"); })) << tmux.Capture();
  // Tools, Games, Gomoku by their hot letters.
  tmux.Keys("F10");
  ASSERT_TRUE(WaitFor([&] { return shows("Files"); })) << tmux.Capture();
  tmux.Keys("t");
  ASSERT_TRUE(WaitFor([&] { return shows("Games"); })) << tmux.Capture();
  tmux.Keys("g");
  ASSERT_TRUE(WaitFor([&] { return shows("Gomoku") && shows("Maxit"); })) << tmux.Capture();
  tmux.Keys("g");
  ASSERT_TRUE(WaitFor([&] { return shows("Auto play") && shows("Hint"); })) << tmux.Capture();
  // The cursor starts on J10; one to the left is I10.
  const auto row10 = [&] {
    for (const std::u32string& l : Lines(tmux.Capture()))
      if (l.find(U"  10 ") != std::u32string::npos && l.find(U"\u251C") != std::u32string::npos) return l;
    return std::u32string();
  };
  ASSERT_FALSE(row10().empty()) << tmux.Capture();
  tmux.Keys("Left");
  tmux.Keys("Space");
  ASSERT_TRUE(WaitFor([&] { return row10().find(U'X') != std::u32string::npos; })) << tmux.Capture();
  ASSERT_TRUE(WaitFor([&] {
    for (const std::u32string& l : Lines(tmux.Capture()))
      if (l.find(U"\u2500") != std::u32string::npos && l.find(U"\u25000") != std::u32string::npos) return true;
    return false;
  })) << tmux.Capture();
  // The intersection of I10: the fifth of the row after its number.
  const std::u32string row = row10();
  const std::size_t grid = row.find(U"\u251C");
  ASSERT_NE(grid, std::u32string::npos);
  EXPECT_EQ(row[grid + 2 * 8], U'X') << tmux.Capture();
}

}  // namespace
}  // namespace qor
