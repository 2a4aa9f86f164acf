// The editor on a real terminal: a UTF-8 file opened from the command line
// shows its bytes as they are, takes typing, saves with F2 without
// touching the other bytes, comes back from the desktop file at its cursor
// on the next start, and the notepad opens with a time stamp.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Quote;
using test::TmuxServer;
using test::WaitFor;

bool Shows(const TmuxServer& Tmux, const std::string& Text) { return Tmux.Capture().find(Text) != std::string::npos; }

TEST(EditorInTmux, OpensTypesSavesAndComesBack) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-edit");
  // Cyrillic and the euro sign in UTF-8; the editor reads UTF-8 files as
  // bytes of their own code page.
  const std::string text = "\xD0\x9F\xD1\x80\xD0\xB8, \xE2\x82\xAC\nsecond\n";
  test::WriteHostFile(home + "/notes.txt", text);
  test::WriteHostFile(home + "/qor.ini", "[Editor Defaults]\nUsedCodePages=4\n");
  const std::string env = "HOME=" + Quote(home) + " QOR=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home) + " ";
  const std::string qor = Quote(QOR_BUILD_DIR "/bin/qor");
  const std::string run = "cd " + Quote(home) + "; " + env + qor + " /QUIET notes.txt; echo rc1=$?; read go; " + env + qor +
                          " /QUIET; echo rc2=$?; exec sleep 30";
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start("sh -c " + Quote(run), 100, 30));
  // Each byte as its glyph: D0 9F as "╨Я", E2 82 AC as "тВм".
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "notes.txt") && Shows(tmux, "\u2568\u042F"); })) << tmux.Capture();
  EXPECT_TRUE(Shows(tmux, "\u0442\u0412\u043C")) << tmux.Capture();
  EXPECT_TRUE(Shows(tmux, "XXX")) << tmux.Capture();
  tmux.Keys("Down End");
  tmux.Keys("xyz");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "secondxyz") && Shows(tmux, "10:2/3"); })) << tmux.Capture();
  tmux.Keys("F2");
  ASSERT_TRUE(WaitFor([&] { return test::ReadHostFile(home + "/notes.txt") == "\xD0\x9F\xD1\x80\xD0\xB8, \xE2\x82\xAC\nsecondxyz\n"; }))
      << test::ReadHostFile(home + "/notes.txt");
  tmux.Keys("M-x");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "rc1=0"); })) << tmux.Capture();
  tmux.Keys("Enter");
  // The second start has no file to open: the desktop file brings the
  // window back, its cursor where it was.
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "secondxyz") && Shows(tmux, "10:2/3"); })) << tmux.Capture();
  EXPECT_TRUE(Shows(tmux, "notes.txt")) << tmux.Capture();
  tmux.Keys("M-q");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Jotterix(TM)") && Shows(tmux, "qor.smp"); })) << tmux.Capture();
  // The stamp: texts 873 and 874 around the date and the time of day.
  EXPECT_TRUE(WaitFor([&] {
    const std::string s = tmux.Capture();
    const std::size_t at = s.find("\u2500\u2500\u2500\u2500 ");
    return at != std::string::npos && s.find(':', at) < at + 40;
  })) << tmux.Capture();
}

// SIGINT (a Ctrl+Break) stands the break flag up and the program goes on.
TEST(EditorInTmux, BreakSignalDoesNotEndTheProgram) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-break");
  test::WriteHostFile(home + "/notes.txt", "first\n");
  test::WriteHostFile(home + "/qor.ini", "[Editor Defaults]\nUsedCodePages=4\n");
  const std::string env = "HOME=" + Quote(home) + " QOR=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home) + " ";
  const std::string run = "cd " + Quote(home) + "; echo $$ > pid; " + env + "exec " + Quote(QOR_BUILD_DIR "/bin/qor") +
                          " /QUIET notes.txt";
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start("sh -c " + Quote(run), 100, 30));
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "notes.txt") && Shows(tmux, "first"); })) << tmux.Capture();
  const int pid = std::stoi(test::ReadHostFile(home + "/pid"));
  ASSERT_EQ(kill(pid, SIGINT), 0);
  tmux.Keys("End");
  tmux.Keys("xyz");
  EXPECT_TRUE(WaitFor([&] { return Shows(tmux, "firstxyz"); })) << tmux.Capture();
  tmux.Keys("M-x");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
}

}  // namespace
}  // namespace qor
