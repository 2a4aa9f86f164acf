// The file panels in QOR on a real terminal. Both sides list the start's
// directory under the menu bar with the command line below; the arrows,
// Insert and Tab work the panels, and the desktop file brings the marks
// back on the next start. Alt+1 goes to quick directory 1, going up lands
// on the directory left and going down enters it again; the file under the
// cursor, a program whose name holds a ';', runs and nothing else does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Quote;
using test::TmuxServer;
using test::WaitFor;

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
  // The cursor is on the directory left: Enter (the command line is
  // empty, so it passes the key on) enters it again.
  tmux.Keys("Enter");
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

TEST(PanelsInTmux, TwoPanelsTakeTheArrowsInsertAndTabAndComeBackWithTheirMarks) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  const std::string files = test::MakeTempDir("files");
  for (const char* n : {"alpha.txt", "beta.txt", "gamma.txt"}) test::WriteHostFile(files + "/" + n, "x");
  test::WriteHostFile(files + "/beta.txt", "bb");
  const std::string run = "cd " + Quote(files) + "; QORDRIVES=" + Quote("F=" + files) + " HOME=" + Quote(home) +
                          " QOR=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home) + " " +
                          Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET; echo rc=$?";
  TmuxServer tmux;
  // Between the two starts the shell waits for Enter.
  ASSERT_TRUE(tmux.Start("sh -c " + Quote(run + "; read x; " + run + "; exec sleep 30"), 80, 25))
      << "tmux cannot start";
  const auto line = [&](std::size_t Y) {
    const std::vector<std::u32string> lines = test::Lines(tmux.Capture());
    return Y < lines.size() ? lines[Y] : std::u32string();
  };
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  // The first start's about box.
  ASSERT_TRUE(WaitFor([&] { return shows("FREEWARE"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !shows("FREEWARE"); })) << tmux.Capture();
  // Both sides list F:\ under the menu bar, the command line below them.
  ASSERT_TRUE(WaitFor([&] { return line(3).find(U"alpha    txt") != line(3).rfind(U"alpha    txt"); }))
      << tmux.Capture();
  EXPECT_TRUE(line(0).starts_with(U"  =  Files  Commands")) << tmux.Capture();
  EXPECT_TRUE(line(22).starts_with(U"F:\\>")) << tmux.Capture();
  // The right side: Down to beta, Insert marks it (2 bytes, 1 file).
  tmux.Keys("Down Insert");
  ASSERT_TRUE(WaitFor([&] { return line(17).find(U" 2/1 ") != std::u32string::npos; })) << tmux.Capture();
  // Tab: the left side; Down Down to gamma, Insert.
  tmux.Keys("Tab");
  tmux.Keys("Down Down Insert");
  ASSERT_TRUE(WaitFor([&] {
    const std::u32string l = line(17);
    return l.find(U" 1/1 ") != std::u32string::npos && l.find(U" 1/1 ") < l.find(U" 2/1 ");
  })) << tmux.Capture();
  // Alt+X, and the next start shows both marks again.
  tmux.Keys("M-x");
  ASSERT_TRUE(WaitFor([&] { return shows("quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return shows("rc=0"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] {
    const std::u32string l = line(17);
    return l.find(U" 1/1 ") != std::u32string::npos && l.find(U" 2/1 ") != std::u32string::npos;
  })) << tmux.Capture();
  tmux.Keys("M-x");
  ASSERT_TRUE(WaitFor([&] { return shows("quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return shows("rc=0"); })) << tmux.Capture();
}

}  // namespace
}  // namespace qor
