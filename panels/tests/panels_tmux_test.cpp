// The file panel in QOR on a real terminal: Alt+1 goes to quick directory
// 1, going up lands on the directory left and going down enters it again;
// the file under the cursor, a program whose name holds a ';', runs and
// nothing else does. (The command line takes Enter and the cursor keys
// while the panels' key filter of the command line is not built, so the
// keys here are the ones it leaves to the panel: Ctrl+PgUp and Ctrl+PgDn
// go up and in as Enter on ".." and on a directory do, Ctrl+Del takes the
// directory's record out of the list, Alt+Home runs the file.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

TEST(QorPanels, GoingUpAndDownAndRunningTheFileUnderTheCursorInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  const std::string work = test::MakeTempDir("qor-work");
  ASSERT_EQ(mkdir((work + "/fixture").c_str(), 0755), 0);
  test::WriteHostFile(work + "/fixture/insidefix", "");
  const std::string script = work + "/a;touch pwned";
  test::WriteHostFile(script, "#!/bin/sh\necho ran-the-script-$#\ntouch \"$0.ran\"\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  const std::string fixture = work + "/fixture";
  std::string program;
  for (char c : fixture) program += c == '/' ? '\\' : c;
  // Not a first start (no about box); quick directory 1 is the fixture.
  test::WriteHostFile(home + "/qor.ini", "[Quick Directories]\nQuickDir1=C:" + program + "\n");
  test::TmuxServer tmux;
  const std::string run = "cd " + test::Quote(work) + "; HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) +
                          " XDG_CONFIG_HOME=" + test::Quote(home) + " " + test::Quote(QOR_BUILD_DIR "/bin/qor") +
                          " /QUIET; exec sleep 30";
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 100, 30)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  ASSERT_TRUE(test::WaitFor([&] { return shows("fixture") && shows("a;touch pwn"); })) << tmux.Capture();
  tmux.Keys("M-1");
  ASSERT_TRUE(test::WaitFor([&] { return shows("insidefix"); })) << tmux.Capture();
  tmux.Keys("C-PageUp");
  ASSERT_TRUE(test::WaitFor([&] { return !shows("insidefix"); })) << tmux.Capture();
  // The cursor is on the directory left: going down enters it again.
  tmux.Keys("C-PageDown");
  ASSERT_TRUE(test::WaitFor([&] { return shows("insidefix"); })) << tmux.Capture();
  tmux.Keys("C-PageUp");
  ASSERT_TRUE(test::WaitFor([&] { return !shows("insidefix"); })) << tmux.Capture();
  // The directory's record out of the list: the cursor on the program.
  tmux.Keys("C-Delete");
  tmux.Keys("M-Home");
  ASSERT_TRUE(test::WaitFor([&] { return access((script + ".ran").c_str(), F_OK) == 0; })) << tmux.Capture();
  ASSERT_TRUE(test::WaitFor([&] { return shows("a;touch pwn"); })) << tmux.Capture();
  tmux.Keys("M-F5");
  ASSERT_TRUE(test::WaitFor([&] { return shows("ran-the-script-0"); })) << tmux.Capture();
  tmux.Keys("Escape");
  EXPECT_NE(access((work + "/pwned").c_str(), F_OK), 0);
  EXPECT_NE(access((home + "/pwned").c_str(), F_OK), 0);
  EXPECT_NE(access("pwned", F_OK), 0);
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Do you really want to quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
}

}  // namespace
}  // namespace qor
