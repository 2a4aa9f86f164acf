// QOR's user menu on a real terminal: F2 opens the menu of the home
// directory, Enter runs its item through the shell, and what the item
// printed stays on the user screen.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

TEST(QorUserMenu, AnItemRunsAndItsOutputShowsOnTheUserScreenInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  test::WriteHostFile(home + "/qor.mnu", "; the main menu\n>1 Say hello\necho hello-from-the-menu\n>1 Other\ntrue\n");
  test::TmuxServer tmux;
  const std::string run = "cd " + test::Quote(home) + "; HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) +
                          " XDG_CONFIG_HOME=" + test::Quote(home) + " " + test::Quote(QOR_BUILD_DIR "/bin/qor") +
                          " /QUIET; exec sleep 30";
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  ASSERT_TRUE(test::WaitFor([&] { return shows("F2 User menu"); })) << tmux.Capture();
  tmux.Keys("F2");
  ASSERT_TRUE(test::WaitFor([&] { return shows(" User menu ") && shows("Say hello") && shows("Other"); }))
      << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(test::WaitFor([&] { return !shows("Say hello") && shows("F2 User menu"); })) << tmux.Capture();
  // Alt+F5 shows the user screen until the next key.
  tmux.Keys("M-F5");
  ASSERT_TRUE(test::WaitFor([&] { return shows("hello-from-the-menu"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(test::WaitFor([&] { return shows("F2 User menu"); })) << tmux.Capture();
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Do you really want to quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
}

}  // namespace
}  // namespace qor
