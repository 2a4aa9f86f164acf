// 2048 in QOR itself on a real terminal: opened from the menu bar, four
// arrow keys move the tiles, and the tiles and the score are drawn.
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

TEST(Game2048InQor, OpensFromTheMenuAndMovesItsTilesInTmux) {
  test::RequireTmux();
  TmuxServer tmux;
  ASSERT_TRUE(test::OpenGamesMenu(tmux));
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  tmux.Keys("2");
  ASSERT_TRUE(WaitFor([&] { return shows("Score: 0") && shows("End game"); })) << tmux.Capture();
  // The numbers on the board: between the window's left side and the line
  // that parts the board from the side panel.
  const auto tiles = [&] {
    std::vector<std::u32string> found;
    for (const std::u32string& l : Lines(tmux.Capture())) {
      const std::size_t left = l.find(U'\u2551');
      const std::size_t part = left == std::u32string::npos ? left : l.find(U'\u2551', left + 1);
      if (part == std::u32string::npos) continue;
      std::u32string cell;
      for (std::size_t i = left; i <= part; ++i) {
        if (l[i] >= U'0' && l[i] <= U'9') cell += l[i];
        else if (!cell.empty()) found.push_back(cell), cell.clear();
      }
    }
    return found;
  };
  ASSERT_TRUE(WaitFor([&] { return tiles() == std::vector<std::u32string>{U"2"}; })) << tmux.Capture();
  // Four moves: at least one of them moves the tile, and adds one.
  for (const char* key : {"Left", "Up", "Right", "Down"}) tmux.Keys(key);
  ASSERT_TRUE(WaitFor([&] { return tiles().size() >= 2; })) << tmux.Capture();
  EXPECT_TRUE(shows("Score: ")) << tmux.Capture();
}

}  // namespace
}  // namespace qor
