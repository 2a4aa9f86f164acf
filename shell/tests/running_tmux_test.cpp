// QOR runs commands on a real terminal, typed or from the Run box: the user's screen while the
// program runs, Ctrl+C ending the program and not QOR, a resize reaching
// the program, and the program's output kept on QOR's desktop afterwards.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Lines;
using test::Quote;
using test::TmuxServer;
using test::WaitFor;

class RunInTmux : public testing::Test {
 protected:
  void SetUp() override {
    test::RequireTmux();
    const std::string home = test::MakeTempDir("qor-home");
    const std::string run = "HOME=" + Quote(home) + " QOR=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home) + " " +
                            Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET";
    ASSERT_TRUE(Tmux.Start("sh -c " + Quote(run), 80, 25)) << "tmux cannot start";
    ASSERT_TRUE(WaitFor([&] { return QorShown(); })) << Tmux.Capture();
  }
  bool QorShown() const { return Line(0).starts_with(U"  =  Files  Commands"); }
  bool Shows(const std::string& Text) const { return Tmux.Capture().find(Text) != std::string::npos; }
  std::u32string Line(std::size_t Y) const {
    const std::vector<std::u32string> lines = Lines(Tmux.Capture());
    return Y < lines.size() ? lines[Y] : std::u32string();
  }
  // The Run box of the Files menu runs Command.
  void RunFromTheBox(const std::string& Command) {
    Tmux.Keys("M-f");
    ASSERT_TRUE(WaitFor([&] { return Shows("Run..."); })) << Tmux.Capture();
    Tmux.Keys("r");
    ASSERT_TRUE(WaitFor([&] { return Shows("Command to run:"); })) << Tmux.Capture();
    Tmux.Keys(Quote(Command) + " Enter");
  }

  TmuxServer Tmux;
};

TEST_F(RunInTmux, CtrlCEndsTheProgramAndQorComesBack) {
  // Typed on the command line.
  Tmux.Keys("'sleep 30' Enter");
  ASSERT_TRUE(WaitFor([&] { return !QorShown() && Shows(">sleep 30"); })) << Tmux.Capture();
  Tmux.Keys("C-c");
  ASSERT_TRUE(WaitFor([&] { return QorShown(); })) << Tmux.Capture();
  // QOR itself goes on: its menu still opens.
  Tmux.Keys("M-w");
  ASSERT_TRUE(WaitFor([&] { return Shows("Cascade"); })) << Tmux.Capture();
}

TEST_F(RunInTmux, AResizeReachesTheProgramAndItsOutputStaysOnTheDesktop) {
  RunFromTheBox("stty size; while [ \"$(stty size)\" = '25 80' ]; do sleep 0.05; done; echo now $(stty size)");
  ASSERT_TRUE(WaitFor([&] { return !QorShown() && Shows("25 80"); })) << Tmux.Capture();
  Tmux.Resize(90, 30);
  ASSERT_TRUE(WaitFor([&] { return QorShown(); })) << Tmux.Capture();
  // The desktop shows the user screen: the program's last line.
  ASSERT_TRUE(WaitFor([&] { return Shows("now 30 90"); })) << Tmux.Capture();
}

}  // namespace
}  // namespace qor
