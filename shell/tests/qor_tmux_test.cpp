// QOR itself on a real terminal: started from a shell in a tmux pane with a
// home of its own, it shows its screen, opens and closes a menu, takes text
// on its command line, ends with Alt+X and gives the shell its terminal
// back as it was; the user screen and the desktop file across two starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Lines;
using test::Quote;
using test::TmuxServer;
using test::WaitFor;

// A first start (no qor.ini yet) shows the about box; Esc closes it.
bool CloseFirstStartsAboutBox(const TmuxServer& Tmux) {
  if (!WaitFor([&] { return Tmux.Capture().find("FREEWARE") != std::string::npos; })) return false;
  Tmux.Keys("Escape");
  return WaitFor([&] { return Tmux.Capture().find("FREEWARE") == std::string::npos; });
}

TEST(Qor, RunsInTheTerminalAndGivesItBackInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  TmuxServer tmux;
  const std::string run = "echo before-qor; HOME=" + Quote(home) + " QOR=" + Quote(home) + " XDG_CONFIG_HOME=" +
                          Quote(home) + " " + Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET; echo rc=$?; PS1='qor-test$ ' exec sh";
  ASSERT_TRUE(tmux.Start("sh -c " + Quote(run), 80, 25)) << "tmux cannot start";
  const auto line = [&](std::size_t Y) {
    const std::vector<std::u32string> lines = Lines(tmux.Capture());
    return Y < lines.size() ? lines[Y] : std::u32string();
  };
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  ASSERT_TRUE(CloseFirstStartsAboutBox(tmux)) << tmux.Capture();
  ASSERT_TRUE(WaitFor([&] { return line(0).starts_with(U"  =  Files  Commands"); })) << tmux.Capture();
  EXPECT_TRUE(line(23).starts_with(U"F1 Help F2 User menu F10 Menu")) << tmux.Capture();
  EXPECT_TRUE(line(24).starts_with(U" QOR \u2502")) << tmux.Capture();
  EXPECT_FALSE(shows("before-qor")) << tmux.Capture();  // the alternate screen
  tmux.Keys("M-w");
  ASSERT_TRUE(WaitFor([&] { return shows("Cascade") && shows("Close all"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !shows("Cascade"); })) << tmux.Capture();
  // Alt+X asks first; Yes, the focused button, ends QOR.
  tmux.Keys("M-x");
  ASSERT_TRUE(WaitFor([&] { return shows("Do you really want to quit QOR?") && shows("Yes: go ahead"); }))
      << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return shows("rc=0") && shows("qor-test$"); })) << tmux.Capture();
  EXPECT_TRUE(shows("before-qor")) << tmux.Capture();
  EXPECT_TRUE(shows("Qorvanellis's Dos Tessaroth")) << tmux.Capture();
  tmux.Keys("'stty -a' Enter");
  ASSERT_TRUE(WaitFor([&] { return shows("icanon"); })) << tmux.Capture();
  const std::string stty = tmux.Capture();
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A dialogs file without the menu bar stops QOR with the message, after
// the terminal was restored, so the message stays readable.
TEST(Qor, AnInvalidResourceFileIsReportedOnTheRestoredTerminalInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  test::TmuxServer tmux;
  const std::string run = "HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) + " QORDLG=" +
                          test::Quote(QOR_RES_FIXTURE) + " " + test::Quote(QOR_BUILD_DIR "/bin/qor") +
                          " /QUIET; echo rc=$?; exec sleep 30";
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  ASSERT_TRUE(test::WaitFor([&] { return tmux.Capture().find("rc=1") != std::string::npos; })) << tmux.Capture();
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("Invalid resource file.\nrc=1"), std::string::npos) << screen;
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The terminal's own screen on Alt+F5 before anything ran, the user
// screen window of Ctrl+O (it enables the Windows menu's Close), and the
// window back from qor.dsk at the next start.
TEST(Qor, TheUserScreenAndTheDesktopFileInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  test::TmuxServer tmux;
  const std::string env = "HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) + " XDG_CONFIG_HOME=" +
                          test::Quote(home) + " ";
  const std::string qor = env + test::Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET";
  const std::string run =
      "echo marker-before-qor; " + qor + "; echo first=$?; read go; " + qor + "; echo second=$?; exec sleep 60";
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  const auto started = [&] { return test::WaitFor([&] { return shows("Files  Commands") && !shows("marker"); }); };
  // The Windows menu's line of Close, with its colours.
  const auto closeItem = [&] {
    tmux.Keys("M-w");
    std::string item;
    test::WaitFor([&] {
      const std::string screen = tmux.Capture(true);
      const std::size_t at = screen.find("lose");
      if (at == std::string::npos) return false;
      item = screen.substr(screen.rfind('\n', at) + 1, screen.find('\n', at) - screen.rfind('\n', at) - 1);
      return true;
    });
    tmux.Keys("Escape");
    test::WaitFor([&] { return !shows("lose"); });
    return item;
  };
  ASSERT_TRUE(CloseFirstStartsAboutBox(tmux)) << tmux.Capture();
  ASSERT_TRUE(started()) << tmux.Capture();
  // Below the menu bar's row, where the clock ticks.
  const auto belowRow0 = [&] {
    const std::string screen = tmux.Capture();
    return screen.substr(screen.find('\n') + 1);
  };
  const std::string qorScreen = belowRow0();
  tmux.Keys("M-F5");
  ASSERT_TRUE(test::WaitFor([&] { return shows("marker-before-qor"); })) << tmux.Capture();
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  tmux.Keys("x");
  ASSERT_TRUE(started()) << tmux.Capture();
  EXPECT_EQ(belowRow0(), qorScreen);
  const std::string without = closeItem();
  ASSERT_FALSE(without.empty()) << tmux.Capture();
  tmux.Keys("C-o");
  const std::string with = closeItem();
  EXPECT_NE(with, without) << "Close is enabled for the user screen window";
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Do you really want to quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(test::WaitFor([&] { return shows("first=0"); })) << tmux.Capture();
  struct stat st {};
  ASSERT_EQ(stat((home + "/qor.dsk").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  tmux.Keys("Enter");
  ASSERT_TRUE(started()) << tmux.Capture();
  EXPECT_EQ(closeItem(), with) << "the window came back";
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Do you really want to quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
  EXPECT_TRUE(test::WaitFor([&] { return shows("second=0"); })) << tmux.Capture();
}

// SIGTERM ends QOR as its own end does: the settings saved, the terminal
// given back, exit code 143.
TEST(Qor, SigtermEndsItWithTheSettingsSavedAndTheTerminalBackInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  test::WriteHostFile(home + "/qor.ini", "[System Setup]\nTempDir=%TEMP\n");
  test::TmuxServer tmux;
  const std::string pidFile = home + "/pid";
  const std::string run = "echo before-qor; HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) +
                          " XDG_CONFIG_HOME=" + test::Quote(home) + " " + test::Quote(QOR_BUILD_DIR "/bin/qor") +
                          " /QUIET </dev/tty & echo $! >" + test::Quote(pidFile) +
                          "; wait $!; echo rc=$?; PS1='qor-test$ ' exec sh";
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  ASSERT_TRUE(test::WaitFor([&] { return shows("F1 Help"); })) << tmux.Capture();
  const std::string pid = test::ReadHostFile(pidFile);
  ASSERT_FALSE(pid.empty());
  test::Shell("kill -TERM " + pid);
  ASSERT_TRUE(test::WaitFor([&] { return shows("rc=143") && shows("qor-test$"); })) << tmux.Capture();
  EXPECT_TRUE(shows("before-qor")) << tmux.Capture();
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  EXPECT_NE(test::ReadHostFile(home + "/qor.ini").find("TempDir=%TEMP%\n"), std::string::npos);
  tmux.Keys("'stty -a' Enter");
  ASSERT_TRUE(test::WaitFor([&] { return shows("icanon"); })) << tmux.Capture();
  const std::string stty = tmux.Capture();
  EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
}

// The command line on the desktop's last row: the prompt of the start
// directory, typed text after it, Alt+/ the next style's brackets, Esc
// clears it; at the end the history file is the owner's alone.
TEST(Qor, TheCommandLineTakesTypedTextAndTheHistoryFileIsWrittenInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  const std::string work = test::MakeTempDir("qor-work");
  test::TmuxServer tmux;
  const std::string run = "cd " + test::Quote(work) + "; HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) +
                          " XDG_CONFIG_HOME=" + test::Quote(home) + " QORDRIVES=" + test::Quote("W=" + work) + " " +
                          test::Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET; echo rc=$?; exec sleep 30";
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  const auto line = [&](std::size_t Y) {
    const std::vector<std::u32string> lines = test::Lines(tmux.Capture());
    return Y < lines.size() ? lines[Y] : std::u32string();
  };
  ASSERT_TRUE(CloseFirstStartsAboutBox(tmux)) << tmux.Capture();
  ASSERT_TRUE(test::WaitFor([&] { return line(22) == U"W:\\>"; })) << tmux.Capture();
  tmux.Keys("'echo hi'");
  ASSERT_TRUE(test::WaitFor([&] { return line(22) == U"W:\\>echo hi"; })) << tmux.Capture();
  tmux.Keys("M-/");
  ASSERT_TRUE(test::WaitFor([&] { return line(22) == U"[W:\\]echo hi"; })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(test::WaitFor([&] { return line(22) == U"[W:\\]"; })) << tmux.Capture();
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return tmux.Capture().find("quit QOR?") != std::string::npos; })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(test::WaitFor([&] { return tmux.Capture().find("rc=0") != std::string::npos; })) << tmux.Capture();
  struct stat st {};
  ASSERT_EQ(stat((home + "/qor.his").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// QOR runs commands, typed or from the Run box: the user's screen while the
// program runs, Ctrl+C ending the program and not QOR, a resize reaching
// the program, and the program's output kept on the user screen afterwards
// (the desktop shows its own pattern).
class RunInTmux : public testing::Test {
 protected:
  void SetUp() override {
    test::RequireTmux();
    const std::string home = test::MakeTempDir("qor-home");
    // QOR takes the shell's place, as a user's shell runs it in a group of
    // its own: a Ctrl+C that lands before the program took the terminal
    // would otherwise also end the waiting sh, whose end hangs QOR up.
    const std::string run = "exec env HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) +
                            " XDG_CONFIG_HOME=" + test::Quote(home) + " " + test::Quote(QOR_BUILD_DIR "/bin/qor") +
                            " /QUIET";
    ASSERT_TRUE(Tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
    ASSERT_TRUE(test::WaitFor([&] { return QorShown(); })) << Tmux.Capture();
    ASSERT_TRUE(CloseFirstStartsAboutBox(Tmux)) << Tmux.Capture();
  }
  bool QorShown() const { return Line(0).starts_with(U"  =  Files  Commands"); }
  bool Shows(const std::string& Text) const { return Tmux.Capture().find(Text) != std::string::npos; }
  std::u32string Line(std::size_t Y) const {
    const std::vector<std::u32string> lines = test::Lines(Tmux.Capture());
    return Y < lines.size() ? lines[Y] : std::u32string();
  }
  // The Run box of the Files menu runs Command.
  void RunFromTheBox(const std::string& Command) {
    Tmux.Keys("M-f");
    ASSERT_TRUE(test::WaitFor([&] { return Shows("Run..."); })) << Tmux.Capture();
    Tmux.Keys("r");
    ASSERT_TRUE(test::WaitFor([&] { return Shows("Command to run:"); })) << Tmux.Capture();
    Tmux.Keys(test::Quote(Command) + " Enter");
  }

  test::TmuxServer Tmux;
};

TEST_F(RunInTmux, CtrlCEndsTheProgramAndQorComesBack) {
  // Typed on the command line.
  Tmux.Keys("'sleep 30' Enter");
  ASSERT_TRUE(test::WaitFor([&] { return !QorShown() && Shows(">sleep 30"); })) << Tmux.Capture();
  // The user types once the program runs: QOR then passes every key on
  // as typed (the line is raw while it relays). A Ctrl+C that comes
  // before the program took the terminal is the runner's own test.
  const std::string tty = Tmux.Format("#{pane_tty}");
  ASSERT_TRUE(test::WaitFor([&] { return test::Shell("stty -a < " + tty).find("-isig") != std::string::npos; }))
      << test::Shell("stty -a < " + tty);
  Tmux.Keys("C-c");
  ASSERT_TRUE(test::WaitFor([&] { return QorShown(); })) << Tmux.Capture();
  // QOR itself goes on: its menu still opens.
  Tmux.Keys("M-w");
  ASSERT_TRUE(test::WaitFor([&] { return Shows("Cascade"); })) << Tmux.Capture();
}

TEST_F(RunInTmux, AResizeReachesTheProgramAndItsOutputStaysOnTheUserScreen) {
  RunFromTheBox("stty size; while [ \"$(stty size)\" = '25 80' ]; do sleep 0.05; done; echo now $(stty size)");
  ASSERT_TRUE(test::WaitFor([&] { return !QorShown() && Shows("25 80"); })) << Tmux.Capture();
  Tmux.Resize(90, 30);
  ASSERT_TRUE(test::WaitFor([&] { return QorShown(); })) << Tmux.Capture();
  // The desktop shows its own pattern; Alt+F5 the user screen with the
  // program's last line, until the next key.
  EXPECT_FALSE(Shows("now 30 90")) << Tmux.Capture();
  Tmux.Keys("M-F5");
  ASSERT_TRUE(test::WaitFor([&] { return Shows("now 30 90"); })) << Tmux.Capture();
  Tmux.Keys("Escape");
  ASSERT_TRUE(test::WaitFor([&] { return QorShown() && !Shows("now 30 90"); })) << Tmux.Capture();
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A setup dialog from the Options menu: a check box changed and OK; at the
// end qor.ini holds the new value and after a new start the dialog shows
// it. The video-mode list opens from the Screen submenu and lists the modes.
TEST(Qor, ASetupDialogChangesASettingThatTheNextStartShowsInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  const std::string run = "HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) + " XDG_CONFIG_HOME=" +
                          test::Quote(home) + " " + test::Quote(QOR_BUILD_DIR "/bin/qor") +
                          " /QUIET; echo rc=$?; exec sleep 30";
  const auto start = [&](test::TmuxServer& Tmux) {
    return Tmux.Start("sh -c " + test::Quote(run), 80, 25) &&
           test::WaitFor([&] { return Tmux.Capture().find("F1 Help") != std::string::npos; });
  };
  const auto shows = [](test::TmuxServer& Tmux, const std::string& Text) {
    return Tmux.Capture().find(Text) != std::string::npos;
  };
  // The line of the screen that holds Text.
  const auto lineOf = [](test::TmuxServer& Tmux, const std::string& Text) {
    const std::string s = Tmux.Capture();
    const std::size_t at = s.find(Text);
    if (at == std::string::npos) return std::string();
    const std::size_t from = s.rfind('\n', at);
    return s.substr(from == std::string::npos ? 0 : from + 1, s.find('\n', at) - (from == std::string::npos ? 0 : from + 1));
  };
  const auto openConfirmations = [&](test::TmuxServer& Tmux) {
    Tmux.Keys("M-o");
    EXPECT_TRUE(test::WaitFor([&] { return shows(Tmux, "Confirmations..."); })) << Tmux.Capture();
    Tmux.Keys("Home Down Down Down Down Down Down Enter");
    return test::WaitFor([&] { return shows(Tmux, "Erasing a file"); });
  };
  {
    test::TmuxServer tmux;
    ASSERT_TRUE(start(tmux)) << tmux.Capture();
    ASSERT_TRUE(CloseFirstStartsAboutBox(tmux)) << tmux.Capture();
    ASSERT_TRUE(openConfirmations(tmux)) << tmux.Capture();
    EXPECT_NE(lineOf(tmux, "Erasing a file").find("[X]"), std::string::npos) << tmux.Capture();
    tmux.Keys("Space");
    ASSERT_TRUE(test::WaitFor([&] { return lineOf(tmux, "Erasing a file").find("[ ]") != std::string::npos; }))
        << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(test::WaitFor([&] { return !shows(tmux, "Erasing a file"); })) << tmux.Capture();
    tmux.Keys("M-x");
    ASSERT_TRUE(test::WaitFor([&] { return shows(tmux, "quit QOR?"); })) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(test::WaitFor([&] { return shows(tmux, "rc=0"); })) << tmux.Capture();
  }
  EXPECT_NE(test::ReadHostFile(home + "/qor.ini").find("ConfirmOptions=31854\n"), std::string::npos);
  {
    test::TmuxServer tmux;
    ASSERT_TRUE(start(tmux)) << tmux.Capture();
    ASSERT_TRUE(openConfirmations(tmux)) << tmux.Capture();
    EXPECT_NE(lineOf(tmux, "Erasing a file").find("[ ]"), std::string::npos) << tmux.Capture();
    tmux.Keys("Escape");
    ASSERT_TRUE(test::WaitFor([&] { return !shows(tmux, "Erasing a file"); })) << tmux.Capture();
    // Options, Screen, Video modes.
    tmux.Keys("M-o");
    ASSERT_TRUE(test::WaitFor([&] { return shows(tmux, "Confirmations..."); })) << tmux.Capture();
    tmux.Keys("Home Down Down Down Down Down Down Down Down Down Down Enter");
    ASSERT_TRUE(test::WaitFor([&] { return shows(tmux, "Video modes..."); })) << tmux.Capture();
    tmux.Keys("Up Enter");
    ASSERT_TRUE(test::WaitFor([&] { return shows(tmux, "Video Modes") && shows(tmux, "80 x 25"); })) << tmux.Capture();
    EXPECT_TRUE(shows(tmux, "94 x 34")) << tmux.Capture();
    tmux.Keys("Escape");
    ASSERT_TRUE(test::WaitFor([&] { return !shows(tmux, "Video Modes"); })) << tmux.Capture();
    tmux.Keys("M-x");
    ASSERT_TRUE(test::WaitFor([&] { return shows(tmux, "quit QOR?"); })) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(test::WaitFor([&] { return shows(tmux, "rc=0"); })) << tmux.Capture();
  }
}

// With NameCompNPHotkeys 6 two Tabs in the command line complete the name
// typed there: its host path, as the shell reads it.
TEST(Qor, ADoubleTabCompletesANameOnTheCommandLineInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  const std::string work = test::MakeTempDir("tabs");
  test::WriteHostFile(work + "/README.txt", "x");
  test::WriteHostFile(home + "/qor.ini", "[Miscellaneous]\nNameCompNPHotkeys=6\nNameCompPaths=\n");
  test::TmuxServer tmux;
  const std::string run = "cd " + test::Quote(work) + " && HOME=" + test::Quote(home) + " QOR=" + test::Quote(home) +
                          " XDG_CONFIG_HOME=" + test::Quote(home) + " " + test::Quote(QOR_BUILD_DIR "/bin/qor") +
                          " /QUIET; exec sleep 30";
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  ASSERT_TRUE(test::WaitFor([&] { return shows("Commands"); })) << tmux.Capture();
  tmux.Keys("-l 'cat rea'");
  ASSERT_TRUE(test::WaitFor([&] { return shows("cat rea"); })) << tmux.Capture();
  tmux.Keys("Tab Tab");
  ASSERT_TRUE(test::WaitFor([&] { return shows("/README.txt"); })) << tmux.Capture();
  EXPECT_FALSE(shows("cat rea")) << tmux.Capture();
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Do you really want to quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
}

}  // namespace
}  // namespace qor
