// The calculator in QOR on a real terminal (a tmux pane, a home of its
// own): opened from the Tools menu, recalculated while typing, the
// evaluate key continuing or replacing the result, a failure's message,
// and closed from the Window menu.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Quote;
using test::TmuxServer;
using test::WaitFor;

TEST(CalculatorWindow, RecalculatesAsTypedInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  TmuxServer tmux;
  const std::string run = "cd " + Quote(home) + " && HOME=" + Quote(home) + " QOR=" + Quote(home) +
                          " XDG_CONFIG_HOME=" + Quote(home) + " " + Quote(QOR_BUILD_DIR "/bin/qor") +
                          " /QUIET; echo rc=$?; exec sh";
  ASSERT_TRUE(tmux.Start("sh -c " + Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  const auto keys = [&](const std::string& Keys, const std::string& Then) {
    tmux.Keys(Keys);
    return WaitFor([&] { return shows(Then); });
  };
  ASSERT_TRUE(WaitFor([&] { return shows("FREEWARE"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !shows("FREEWARE"); })) << tmux.Capture();
  ASSERT_TRUE(keys("M-t", "Calculator")) << tmux.Capture();
  ASSERT_TRUE(keys("Enter", "Expression")) << tmux.Capture();
  // Every row follows the typing.
  ASSERT_TRUE(keys("2+3", "5.000000000000000E+0000")) << tmux.Capture();
  EXPECT_TRUE(shows("0:00:05") && shows(" 101 ") && shows(" V ") && shows("5[7]")) << tmux.Capture();
  // Enter puts the result in the line; "*2" goes on after it; a digit
  // replaces it.
  tmux.Keys("Enter");
  ASSERT_TRUE(keys("*2", "5*2")) << tmux.Capture();
  ASSERT_TRUE(WaitFor([&] { return shows("1.000000000000000E+0001"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(keys("7", "VII")) << tmux.Capture();
  ASSERT_TRUE(keys("BSpace 1/0", "Division by zero")) << tmux.Capture();
  ASSERT_TRUE(keys("M-w", "Close all")) << tmux.Capture();
  ASSERT_TRUE(keys("c", "Commands")) << tmux.Capture();
  ASSERT_TRUE(WaitFor([&] { return !shows("Expression"); })) << tmux.Capture();
  ASSERT_TRUE(keys("M-x", "Do you really want to quit QOR?")) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return shows("rc=0"); })) << tmux.Capture();
}

}  // namespace
}  // namespace qor
