// QOR's colour dialog on a real terminal: the menu opens it, the menus'
// normal colour gets a new background, and after OK the menu bar shows in
// it; so does the desktop's pattern with the desktop's colour, once the
// panel window is moved out of its first row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

TEST(Qor, TheColourDialogChangesTheMenuBarsColourInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  test::TmuxServer tmux;
  const std::string run = "HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) + " XDG_CONFIG_HOME=" +
                          test::Quote(home) + " " + test::Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET; exec sleep 30";
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  const auto barRow = [&] {
    const std::string s = tmux.Capture(true);
    return s.substr(0, s.find('\n'));
  };
  // The about box of a first start goes first.
  ASSERT_TRUE(test::WaitFor([&] { return shows("FREEWARE"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Files  Commands") && !shows("FREEWARE"); })) << tmux.Capture();
  // The panel window covers the desktop: Window, Move/Size, moved down as
  // far as it goes, so the desktop's first row shows.
  tmux.Keys("M-w");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Move/Size"); })) << tmux.Capture();
  tmux.Keys("Home Down Down Down Down Down Enter");
  for (int i = 0; i < 3; ++i) tmux.Keys("Down Down Down Down Down Down Down Down Down Down");
  tmux.Keys("Enter");
  ASSERT_TRUE(test::WaitFor([&] {
    const std::vector<std::u32string> lines = test::Lines(tmux.Capture());
    return lines.size() > 1 && lines[1] == std::u32string(80, U'\u2591');
  })) << tmux.Capture();
  // The bar: black on grey (0x70).
  EXPECT_NE(barRow().find("\x1b[30m\x1b[47m"), std::string::npos) << barRow();
  EXPECT_EQ(barRow().find("\x1b[100m"), std::string::npos) << barRow();
  // Options, Screen, Colours.
  const auto openColours = [&] {
    tmux.Keys("M-o");
    if (!test::WaitFor([&] { return shows("Screen"); })) return false;
    tmux.Keys("n");
    if (!test::WaitFor([&] { return shows("Colours..."); })) return false;
    tmux.Keys("c");
    return test::WaitFor([&] { return shows("Foreground"); });
  };
  // The next background of the entry shown (Alt+B, Right), then OK.
  const auto nextBackgroundAndOk = [&](const std::string& Value) {
    tmux.Keys("M-b");
    tmux.Keys("Right");
    if (!test::WaitFor([&] { return shows(Value); })) return false;
    tmux.Keys("Enter");
    return test::WaitFor([&] { return !shows("Foreground"); });
  };
  ASSERT_TRUE(openColours() && shows("Entry 1 $0001")) << tmux.Capture();
  // The second group, the menus: its first item is their normal colour.
  tmux.Keys("M-g");
  tmux.Keys("Down");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Entry 2 $0002") && shows("Value $70"); })) << tmux.Capture();
  // A dark grey background.
  ASSERT_TRUE(nextBackgroundAndOk("Value $80")) << tmux.Capture();
  ASSERT_TRUE(test::WaitFor([&] { return barRow().find("\x1b[30m\x1b[100m") != std::string::npos; })) << barRow();
  // The desktop's colour, the first entry: light green on black ($0A), then
  // on blue.
  const auto desktopRow = [&] {
    const std::string s = tmux.Capture(true);
    const std::size_t first = s.find('\n') + 1;
    return s.substr(first, s.find('\n', first) - first);
  };
  EXPECT_NE(desktopRow().find("\x1b[92m"), std::string::npos) << desktopRow();
  EXPECT_EQ(desktopRow().find("\x1b[44m"), std::string::npos) << desktopRow();
  ASSERT_TRUE(openColours()) << tmux.Capture();
  // It opens where it was left, at the menus: the group before them.
  tmux.Keys("M-g");
  tmux.Keys("Up");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Entry 1 $0001") && shows("Value $0A"); })) << tmux.Capture();
  ASSERT_TRUE(nextBackgroundAndOk("Value $1A")) << tmux.Capture();
  ASSERT_TRUE(test::WaitFor([&] { return desktopRow().find("\x1b[44m") != std::string::npos; })) << desktopRow();
}

}  // namespace
}  // namespace qor
