// QOR's user menus on a real terminal: started in a directory that holds
// its own qor.mnu, with Startup Defaults Load 0x01, QOR opens that local
// menu; its item runs through the shell and what it printed stays on the
// user screen. F2 opens the main menu of the home directory.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

TEST(QorUserMenu, TheLocalMenusItemRunsAndItsOutputStaysOnTheUserScreenInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  const std::string work = test::MakeTempDir("qor-work");
  test::WriteHostFile(home + "/qor.ini", "[Startup Defaults]\nLoad=3\n");
  test::WriteHostFile(home + "/qor.mnu", ">1 Main item\ntrue\n");
  test::WriteHostFile(work + "/qor.mnu", "; the local menu\n>1 Say hello\necho hello-from-$(pwd)\n>1 Other\ntrue\n");
  test::TmuxServer tmux;
  const std::string run = "cd " + test::Quote(work) + "; HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) +
                          " XDG_CONFIG_HOME=" + test::Quote(home) + " " + test::Quote(QOR_BUILD_DIR "/bin/qor") +
                          " /QUIET; exec sleep 30";
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  ASSERT_TRUE(test::WaitFor([&] { return shows(" User menu ") && shows("Say hello") && shows("Other"); }))
      << tmux.Capture();
  EXPECT_FALSE(shows("Main item")) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(test::WaitFor([&] { return !shows("Say hello") && shows("F2 User menu"); })) << tmux.Capture();
  // Alt+F5 shows the user screen until the next key.
  tmux.Keys("M-F5");
  ASSERT_TRUE(test::WaitFor([&] { return shows("hello-from-" + work); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(test::WaitFor([&] { return shows("F2 User menu"); })) << tmux.Capture();
  tmux.Keys("F2");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Main item"); })) << tmux.Capture();
  tmux.Keys("Escape");
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Do you really want to quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
}

}  // namespace
}  // namespace qor
