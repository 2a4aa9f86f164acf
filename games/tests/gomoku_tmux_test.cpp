// Gomoku in QOR itself on a real terminal: opened from the menu bar, a
// stone placed with the arrows and Space is answered by the computer's "0".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/tests/tmuxgames.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Lines;
using test::TmuxServer;
using test::WaitFor;

TEST(GomokuInQor, OpensFromTheMenuAndAnswersAMoveInTmux) {
  test::RequireTmux();
  TmuxServer tmux;
  ASSERT_TRUE(test::OpenGamesMenu(tmux));
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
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
