// QOR's help on a real terminal: F1 in a setup dialog, on a file panel and
// on the desktop, a second F1, back through the history, Esc, the smallest
// window, the bookmarks across two runs; and the installed help files,
// their list kept in the home directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/tests/winhelpkit.h"
#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Quote;
using test::TmuxServer;
using test::WaitFor;

class HelpInTmux : public testing::Test {
 protected:
  void SetUp() override {
    test::RequireTmux();
    Home = test::MakeTempDir("qor-home");
    // Interface Setup Options without 0x2000000 and 0x4: a second help
    // request selects the open window (the default opens one more), and Esc
    // reaches the window in front (the default has the command line show
    // the user screen for it).
    test::WriteHostFile(Home + "/qor.ini", "[Interface Setup]\nOptions=-738118160\n");
  }
  // QOR started in a new server, up to its menu bar. The server passes
  // the keys a plain terminal cannot send (Ctrl+7) as QOR asks for them;
  // QOR starts once that is set.
  bool Start(TmuxServer& Tmux) const {
    const std::string run = "sleep 0.3; cd " + Quote(Home) + "; HOME=" + Quote(Home) + " QOR=" + Quote(Home) + " XDG_CONFIG_HOME=" +
                            Quote(Home) + " " + Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET; echo rc=$?; exec sleep 30";
    if (!Tmux.Start("sh -c " + Quote(run), 80, 25)) return false;
    test::Shell(Tmux.Tmux() + " set-option -s extended-keys on");
    return WaitFor([&] { return Shows(Tmux, "F1 Help"); });
  }
  static bool Shows(const TmuxServer& Tmux, const std::string& Text) {
    return Tmux.Capture().find(Text) != std::string::npos;
  }
  static int Count(const TmuxServer& Tmux, const std::string& Text) {
    const std::string s = Tmux.Capture();
    int n = 0;
    for (std::size_t at = s.find(Text); at != std::string::npos; at = s.find(Text, at + 1)) ++n;
    return n;
  }
  // The install dialog opened and each file of the home directory added
  // to its list through the file dialog; the dialog stays open.
  static bool AddInInstallDialog(TmuxServer& Tmux, const std::vector<std::string>& Names) {
    Tmux.Keys("M-h i");
    if (!WaitFor([&] { return Shows(Tmux, "Install Help Files"); })) return false;
    for (const std::string& name : Names) {
      Tmux.Keys("IC");
      if (!WaitFor([&] { return Shows(Tmux, "Install a help file"); })) return false;
      Tmux.Keys(name);
      Tmux.Keys("Enter");
      if (!WaitFor([&] { return !Shows(Tmux, "Install a help file") && Shows(Tmux, name); })) return false;
    }
    return true;
  }
  static bool Quit(TmuxServer& Tmux) {
    Tmux.Keys("M-x");
    if (!WaitFor([&] { return Shows(Tmux, "quit QOR?"); })) return false;
    Tmux.Keys("Enter");
    return WaitFor([&] { return Shows(Tmux, "rc=0"); });
  }
  std::string Home;
};

TEST_F(HelpInTmux, F1InASetupDialogShowsItsTopicInAModalWindow) {
  TmuxServer tmux;
  ASSERT_TRUE(Start(tmux)) << tmux.Capture();
  tmux.Keys("M-o");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "System..."); })) << tmux.Capture();
  tmux.Keys("Home Enter");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Drive flags"); })) << tmux.Capture();
  tmux.Keys("F1");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Help | ") && Shows(tmux, "The system settings"); })) << tmux.Capture();
  // Modal: Esc closes it and the dialog is there again.
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !Shows(tmux, "Help | ") && Shows(tmux, "Drive flags"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !Shows(tmux, "Drive flags"); })) << tmux.Capture();
  ASSERT_TRUE(Quit(tmux)) << tmux.Capture();
}

TEST_F(HelpInTmux, OnTheDesktopASecondF1SelectsTheWindowAndAltF1GoesBack) {
  // File Manager Setup Options with 0x40000000: the last panel window may
  // close, and Window, Close leaves the bare desktop.
  test::WriteHostFile(Home + "/qor.ini",
                      "[Interface Setup]\nOptions=-738118160\n[File Manager Setup]\nOptions=-497378241\n");
  TmuxServer tmux;
  ASSERT_TRUE(Start(tmux)) << tmux.Capture();
  tmux.Keys("M-w");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Move/Size"); })) << tmux.Capture();
  tmux.Keys("Home Down Down Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor([&] { return !Shows(tmux, "UP--DIR"); })) << tmux.Capture();
  tmux.Keys("F1");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Help | ") && Shows(tmux, "The desktop holds the windows"); }))
      << tmux.Capture();
  // Alt+G 2: the contents, with a history entry.
  tmux.Keys("M-g");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Topic number"); })) << tmux.Capture();
  tmux.Keys("2 Enter");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Contents") && Shows(tmux, "Index of the topics"); }))
      << tmux.Capture();
  // Another window in front; F1 brings the help window back with its topic.
  tmux.Keys("M-c");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "User screen window"); })) << tmux.Capture();
  tmux.Keys("Home Down Down Enter");
  ASSERT_TRUE(WaitFor([&] { return !Shows(tmux, "Index of the topics"); })) << tmux.Capture();
  tmux.Keys("F1");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Index of the topics"); })) << tmux.Capture();
  EXPECT_EQ(Count(tmux, "Help | "), 1) << tmux.Capture();
  tmux.Keys("M-F1");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "The desktop holds the windows"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !Shows(tmux, "Help | "); })) << tmux.Capture();
  ASSERT_TRUE(Quit(tmux)) << tmux.Capture();
}

TEST_F(HelpInTmux, F1OnAFilePanelShowsThePanelsTopic) {
  TmuxServer tmux;
  ASSERT_TRUE(Start(tmux)) << tmux.Capture();
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "UP--DIR"); })) << tmux.Capture();
  tmux.Keys("F1");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Help | ") && Shows(tmux, "A file panel lists the files"); }))
      << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !Shows(tmux, "Help | "); })) << tmux.Capture();
  ASSERT_TRUE(Quit(tmux)) << tmux.Capture();
}

TEST_F(HelpInTmux, TheWindowIsNeverSmallerThan24By6) {
  TmuxServer tmux;
  ASSERT_TRUE(Start(tmux)) << tmux.Capture();
  tmux.Keys("F1");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Help | "); })) << tmux.Capture();
  tmux.Keys("M-w");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Move/Size"); })) << tmux.Capture();
  tmux.Keys("Home Down Down Down Down Down Enter");
  for (int i = 0; i < 8; ++i) tmux.Keys("S-Left S-Left S-Left S-Left S-Left S-Left S-Left S-Left S-Left S-Left");
  for (int i = 0; i < 3; ++i) tmux.Keys("S-Up S-Up S-Up S-Up S-Up S-Up S-Up S-Up S-Up S-Up");
  tmux.Keys("Enter");
  // The frame: 24 columns from corner to corner, 6 rows.
  const auto frame = [&] {
    const std::vector<std::u32string> lines = test::Lines(tmux.Capture());
    int top = -1, width = 0, height = 0;
    for (std::size_t y = 0; y < lines.size(); ++y) {
      const std::size_t a = lines[y].find(U'\u2554'), b = lines[y].find(U'\u2557');
      if (a != std::u32string::npos && b != std::u32string::npos) {
        top = static_cast<int>(y);
        width = static_cast<int>(b - a + 1);
      }
      if (top >= 0 && lines[y].find(U'\u255A') != std::u32string::npos) {
        height = static_cast<int>(y) - top + 1;
        break;
      }
    }
    return std::pair{width, height};
  };
  ASSERT_TRUE(WaitFor([&] { return frame() == std::pair{24, 6}; })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(Quit(tmux)) << tmux.Capture();
}

TEST_F(HelpInTmux, BookmarksComeBackInTheNextRun) {
  std::string cursor;
  {
    TmuxServer tmux;
    ASSERT_TRUE(Start(tmux)) << tmux.Capture();
    tmux.Keys("F1");
    ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Help | "); })) << tmux.Capture();
    tmux.Keys("M-g");
    ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Topic number"); })) << tmux.Capture();
    tmux.Keys("3 Enter");
    ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "About QOR") && Shows(tmux, "Archives and programs"); }))
        << tmux.Capture();
    tmux.Keys("Down Down Down M-3");
    ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "<---3------>"); })) << tmux.Capture();
    tmux.Keys("Down Down Down Down Down Down M-7");
    ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "<---3---7-->"); })) << tmux.Capture();
    cursor = tmux.Format("#{cursor_x},#{cursor_y}");
    tmux.Keys("Escape");
    ASSERT_TRUE(WaitFor([&] { return !Shows(tmux, "Help | "); })) << tmux.Capture();
    ASSERT_TRUE(Quit(tmux)) << tmux.Capture();
  }
  TmuxServer tmux;
  ASSERT_TRUE(Start(tmux)) << tmux.Capture();
  tmux.Keys("F1");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "<---3---7-->"); })) << tmux.Capture();
  EXPECT_FALSE(Shows(tmux, "Archives and programs")) << tmux.Capture();
  tmux.Keys("C-7");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Archives and programs"); })) << tmux.Capture();
  EXPECT_TRUE(WaitFor([&] { return tmux.Format("#{cursor_x},#{cursor_y}") == cursor; }))
      << cursor << " " << tmux.Format("#{cursor_x},#{cursor_y}");
  tmux.Keys("Escape");
  ASSERT_TRUE(Quit(tmux)) << tmux.Capture();
}

TEST_F(HelpInTmux, InstalledHelpFilesAreListedShownAndKeptInTheHomeDirectory) {
  // A file of the marker kind, which is listed but has no keywords, and
  // one that no kind takes.
  test::WriteHostFile(Home + "/marker.ng", std::string("\x01\x02\x00" "ABCD" "\xFE\x00\x00" "\xFE" "123456", 17));
  test::WriteHostFile(Home + "/junk.hlp", "no help file");
  {
    TmuxServer tmux;
    ASSERT_TRUE(Start(tmux)) << tmux.Capture();
    ASSERT_TRUE(AddInInstallDialog(tmux, {"marker.ng", "junk.hlp"})) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "is of no known kind"); })) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(WaitFor([&] { return !Shows(tmux, "Install Help Files"); })) << tmux.Capture();
    // No table of contents: the index, in a window with a number.
    tmux.Keys("M-h c");
    ASSERT_TRUE(WaitFor([&] { return Shows(tmux, " Help index") && Shows(tmux, "[1]"); })) << tmux.Capture();
    EXPECT_FALSE(Shows(tmux, "No help files found!"));
    tmux.Keys("Escape");
    ASSERT_TRUE(WaitFor([&] { return !Shows(tmux, " Help index") && !Shows(tmux, "[1]"); })) << tmux.Capture();
    tmux.Keys("M-h c");
    ASSERT_TRUE(WaitFor([&] { return Shows(tmux, " Help index") && Shows(tmux, "[1]"); })) << tmux.Capture();
    tmux.Keys("Escape");
    ASSERT_TRUE(Quit(tmux)) << tmux.Capture();
  }
  const std::string list = test::ReadHostFile(Home + "/qor.idx");
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(static_cast<uint8_t>(list[0]) + 256u * static_cast<uint8_t>(list[1]), list.size() - 4);
  EXPECT_NE(list.find("\\marker.ng;"), std::string::npos) << list;
  EXPECT_TRUE(list.ends_with("\\junk.hlp")) << list;
  // The next run has the list.
  TmuxServer tmux;
  ASSERT_TRUE(Start(tmux)) << tmux.Capture();
  tmux.Keys("M-h i");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "marker.ng") && Shows(tmux, "junk.hlp"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(Quit(tmux)) << tmux.Capture();
}

TEST_F(HelpInTmux, AWindowsHelpFileShowsItsTitlesItsTopicsAndFollowsItsJumps) {
  using namespace std::string_literals;
  test::WinHelpSpec s;
  s.Flags = 4;
  const test::WinRecord start = test::WinText("\x82\xE3"s + test::Le(22, 4), {"Read this first.", "Go on"});
  s.Titles = {{0, "Contents page"}, {22, "Second page"}};
  s.Blocks = {{test::WinTopicHeader("Contents page"), start, test::WinTopicHeader("Second page"),
               test::WinText("\x82", {"You have arrived."})}};
  test::WriteHostFile(Home + "/windows.hlp", test::WinHelpBytes(s).Bytes);
  TmuxServer tmux;
  ASSERT_TRUE(Start(tmux)) << tmux.Capture();
  ASSERT_TRUE(AddInInstallDialog(tmux, {"windows.hlp"})) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return !Shows(tmux, "Install Help Files"); })) << tmux.Capture();
  // No table of contents: the index lists the titles.
  tmux.Keys("M-h c");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, " Help index") && Shows(tmux, "Contents page") && Shows(tmux, "Second page"); }))
      << tmux.Capture();
  tmux.Keys("Tab");
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Read this first.") && Shows(tmux, "\u2580\u2580\u2580\u2580"); }))
      << tmux.Capture();
  EXPECT_TRUE(Shows(tmux, "Contents page \u2584")) << tmux.Capture();
  EXPECT_FALSE(Shows(tmux, "You have arrived."));
  tmux.Keys("Tab");
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "You have arrived.") && !Shows(tmux, "Read this first."); })) << tmux.Capture();
  tmux.Keys("M-F1");
  ASSERT_TRUE(WaitFor([&] { return Shows(tmux, "Read this first.") && !Shows(tmux, "You have arrived."); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(Quit(tmux)) << tmux.Capture();
}

}  // namespace
}  // namespace qor
