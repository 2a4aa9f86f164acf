// QOR's two panels on a real terminal: started in a directory mapped as a
// drive, both sides list it under the menu bar with the command line
// below; the arrows, Insert and Tab work the panels (the command line
// lets their keys pass), and the desktop file brings the marks back on
// the next start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Quote;
using test::TmuxServer;
using test::WaitFor;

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
