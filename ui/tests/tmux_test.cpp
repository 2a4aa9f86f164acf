// End to end on a real terminal: the terminal program runs in a tmux pane
// of its own server; what the pane shows is read back with capture-pane
// and keys are typed with send-keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/streams.h"
#include "testkit/testkit.h"
#include "testkit/tmux.h"
#include "ui/registry.h"
#include "ui/resources/reswriter.h"
#include "ui/views/views.h"

namespace qor {
namespace {

using test::Lines;
using test::Quote;
using test::RequireTmux;
using test::TmuxServer;
using test::WaitFor;


TEST(TerminalConsole, DrawsAndReadsKeysInTmux) {
  RequireTmux();
  const std::string log = test::MakeTempDir("tmux") + "/keys.log";
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start(std::string(QOR_TERMCHECK) + " " + Quote(log), 60, 12)) << "tmux cannot start";

  ASSERT_TRUE(WaitFor([&] { return tmux.Capture().find("ready") != std::string::npos; })) << tmux.Capture();
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("\u250C\u2500\u2500"), std::string::npos) << screen;  // the box's corner and line
  EXPECT_NE(screen.find("\u2502 QOR console"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u263A\u2022\u2190 control glyphs"), std::string::npos) << screen;
  // The colours: bright yellow on blue, red on light grey.
  const std::string coloured = tmux.Capture(true);
  EXPECT_NE(coloured.find("\x1b[93mQOR console"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[31m\x1b[47mred on white"), std::string::npos) << coloured;

  // The keypad is in application mode while the program runs.
  EXPECT_EQ(tmux.Format("#{keypad_flag}"), "1");

  tmux.Keys("F5 C-a a Up M-x KPEnter q");
  std::string keys;
  ASSERT_TRUE(WaitFor([&] {
    keys = test::ReadHostFile(log);
    return std::count(keys.begin(), keys.end(), '\n') >= 7;
  })) << keys;
  EXPECT_EQ(keys,
            "03F00 00 0\n"  // F5
            "41E01 04 0\n"  // Ctrl+A: the character stays, Ctrl in the shift byte
            "01E61 00 0\n"
            "04800 00 0\n"  // Up
            "82D00 08 0\n"  // Alt+X
            "0E00D 00 0\n"  // keypad Enter, not Enter
            "01071 00 0\n");
  // At the end the keypad is as it was.
  ASSERT_TRUE(WaitFor([&] { return tmux.Format("#{pane_dead}") == "1"; })) << tmux.Capture();
  EXPECT_EQ(tmux.Format("#{keypad_flag}"), "0");
}

// A desktop with two windows and a list viewer on the terminal: the front
// window is moved with the keys and shows at its new place.
TEST(TerminalConsole, MovesADesktopWindowWithTheKeysInTmux) {
  RequireTmux();
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start(QOR_DESKCHECK, 80, 24)) << "tmux cannot start";
  // The double-line corner of the active window's frame at a cell.
  auto cornerAt = [&](std::size_t X, std::size_t Y) {
    const std::vector<std::u32string> lines = Lines(tmux.Capture());
    return Y < lines.size() && X < lines[Y].size() && lines[Y][X] == U'\u2554';
  };
  auto textAt = [&](std::size_t X, std::size_t Y, const std::u32string& Text) {
    const std::vector<std::u32string> lines = Lines(tmux.Capture());
    return Y < lines.size() && lines[Y].substr(X, Text.size()) == Text;
  };
  ASSERT_TRUE(WaitFor([&] { return cornerAt(20, 5) && textAt(21, 6, U" item 1"); })) << tmux.Capture();
  EXPECT_TRUE(textAt(37, 5, U" List ")) << tmux.Capture();
  EXPECT_TRUE(textAt(12, 1, U" First ")) << tmux.Capture();
  tmux.Keys("F5 Right Right Right Down Down Enter");
  ASSERT_TRUE(WaitFor([&] { return cornerAt(23, 7); })) << tmux.Capture();
  EXPECT_FALSE(cornerAt(20, 5)) << tmux.Capture();
  EXPECT_TRUE(textAt(24, 8, U" item 1")) << tmux.Capture();
  EXPECT_TRUE(textAt(40, 7, U" List ")) << tmux.Capture();
  tmux.Keys("q");
}

// The terminal window grows: the desktop takes the new size and draws the
// rows and columns beyond the old ones.
TEST(TerminalConsole, TakesTheNewSizeWhenTheTerminalIsResizedInTmux) {
  RequireTmux();
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start(QOR_DESKCHECK, 80, 24)) << "tmux cannot start";
  // A desktop cell shows the background pattern.
  auto backgroundAt = [](const std::vector<std::u32string>& Lines, std::size_t X, std::size_t Y) {
    return Y < Lines.size() && X < Lines[Y].size() && Lines[Y][X] == U'\u2591';
  };
  ASSERT_TRUE(WaitFor([&] { return backgroundAt(Lines(tmux.Capture()), 79, 23); })) << tmux.Capture();
  tmux.Resize(100, 32);
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::u32string> lines = Lines(tmux.Capture());
    for (std::size_t y = 24; y < 32; ++y)
      if (!backgroundAt(lines, 0, y) || !backgroundAt(lines, 99, y)) return false;
    return backgroundAt(lines, 99, 0);
  })) << tmux.Capture();
  tmux.Keys("q");
}

// With a menu bar and a status line: Alt+W opens the Window pull-down,
// Down and Enter choose Tile, and the windows lie tiled on the screen.
TEST(TerminalConsole, RunsADesktopCommandFromAPullDownInTmux) {
  RequireTmux();
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start(std::string(QOR_DESKCHECK) + " --menus", 80, 24)) << "tmux cannot start";
  auto lineIs = [&](std::size_t Y, std::size_t X, const std::u32string& Text) {
    const std::vector<std::u32string> lines = Lines(tmux.Capture());
    return Y < lines.size() && lines[Y].substr(X, Text.size()) == Text;
  };
  ASSERT_TRUE(WaitFor([&] { return lineIs(0, 0, U"  File  Window") && lineIs(23, 0, U"F5 Move F6 Next F10 Menu"); }))
      << tmux.Capture();
  tmux.Keys("M-w");
  ASSERT_TRUE(WaitFor([&] { return lineIs(2, 7, U"\u2502*Cascade") && lineIs(3, 7, U"\u2502 Tile"); }))
      << tmux.Capture();
  tmux.Keys("Down Enter");
  // Tiled: one window over the other, each the desktop's width.
  ASSERT_TRUE(WaitFor([&] { return lineIs(1, 0, U"\u250C\u2500\u25001") && lineIs(12, 0, U"\u2554\u2550[2]"); }))
      << tmux.Capture();
  EXPECT_TRUE(lineIs(1, 79, U"\u2510")) << tmux.Capture();
  EXPECT_FALSE(lineIs(2, 7, U"\u2502*Cascade")) << tmux.Capture();  // the menu closed
  tmux.Keys("q");
}

// The status line shows its key items; a click on one runs its command:
// F6 Next brings the other window to the front.
TEST(TerminalConsole, AClickOnTheStatusLineRunsItsCommandInTmux) {
  RequireTmux();
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start(std::string(QOR_DESKCHECK) + " --menus", 80, 24)) << "tmux cannot start";
  auto charAt = [&](std::size_t X, std::size_t Y) {
    const std::vector<std::u32string> lines = Lines(tmux.Capture());
    return Y < lines.size() && X < lines[Y].size() ? lines[Y][X] : U'\0';
  };
  // List is in front: its frame double-lined, First's single.
  ASSERT_TRUE(WaitFor([&] { return charAt(30, 6) == U'\u2550'; })) << tmux.Capture();
  EXPECT_EQ(charAt(2, 2), U'\u250C') << tmux.Capture();
  tmux.Keys("Escape");  // the first key takes the message window away
  // A press and a release on "F6 Next" (the terminal's SGR mouse reports).
  tmux.Keys("-l " + Quote("\x1b[<0;11;24M\x1b[<0;11;24m"));
  ASSERT_TRUE(WaitFor([&] { return charAt(2, 2) == U'\u2554'; })) << tmux.Capture();  // now First is
  EXPECT_EQ(charAt(30, 6), U'\u2500') << tmux.Capture();
  tmux.Keys("q");
}

// The desktop program opens the resource files first: a dialogs file of
// 179 dialogs stops it with run-time error 253 and the reason, and the
// terminal is left as it was, so the shell it ran in takes commands again.
TEST(TerminalConsole, AFatalResourceErrorLeavesAUsableTerminalInTmux) {
  RequireTmux();
  RegisterUiTypes();
  const std::string dir = test::MakeTempDir("dlg179");
  {
    std::vector<TBaseObject*> views;
    for (int i = 0; i < 179; ++i) views.push_back(new TView(TRect()));
    Local<TMemoryStream> m;
    ASSERT_TRUE(WriteDialogsFile(m, views));
    for (TBaseObject* v : views) FreeObject(v);
    std::string bytes(static_cast<std::size_t>(m.GetSize()), '\0');
    m.Seek(0);
    m.Read(bytes.data(), bytes.size());
    test::WriteHostFile(dir + "/english.dlg", bytes);
  }
  TmuxServer tmux;
  const std::string run = "QORDLG=" + Quote(dir) + " " + Quote(QOR_DESKCHECK) + "; echo rc=$?; exec sh";
  ASSERT_TRUE(tmux.Start("sh -c " + Quote(run), 100, 12)) << "tmux cannot start";
  ASSERT_TRUE(WaitFor([&] { return tmux.Capture().find("rc=253") != std::string::npos; })) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("Runtime error 253: rstring.TIdxResource.Init(): Invalid Dialogs count (179<>180)"),
            std::string::npos)
      << tmux.Capture();
  // Typed text echoes and Enter runs the line: the terminal is cooked again.
  tmux.Keys("'echo usable' Enter");
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::u32string> lines = Lines(tmux.Capture());
    return std::find(lines.begin(), lines.end(), U"usable") != lines.end();
  })) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("echo usable"), std::string::npos) << tmux.Capture();
}

// The desktop program in the pane, its message window taken away with a
// first key.
void StartDeskcheck(TmuxServer& Tmux) {
  ASSERT_TRUE(Tmux.Start(QOR_DESKCHECK, 80, 24)) << "tmux cannot start";
  auto shows = [&](const std::string& Text) { return Tmux.Capture().find(Text) != std::string::npos; };
  ASSERT_TRUE(WaitFor([&] { return shows("Please wait..."); })) << Tmux.Capture();
  Tmux.Keys("Down");
  ASSERT_TRUE(WaitFor([&] { return !shows("Please wait..."); })) << Tmux.Capture();
}

// A dialog built in code runs modally on the terminal: what is typed shows,
// OK with a value beyond its range keeps the dialog open on that line, a
// value within it closes the dialog, and its record reaches the window.
TEST(TerminalConsole, ADialogOfInputLinesTakesItsValuesInTmux) {
  RequireTmux();
  TmuxServer tmux;
  ASSERT_NO_FATAL_FAILURE(StartDeskcheck(tmux));
  auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  tmux.Keys("F7");
  ASSERT_TRUE(WaitFor([&] { return shows(" Values ") && shows("Name") && shows("Cancel"); })) << tmux.Capture();
  tmux.Keys("-l abc");
  ASSERT_TRUE(WaitFor([&] { return shows("abc"); })) << tmux.Capture();
  tmux.Keys("Tab -l 150");
  ASSERT_TRUE(WaitFor([&] { return shows("150") && shows("(3 : 3)"); })) << tmux.Capture();
  // Refused with an error box; once Enter closes it the dialog stays with
  // its value line focused, which Ctrl+Y empties for the next value.
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return shows(" Error ") && shows("Value not in the range 0 to 100"); }))
      << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return !shows(" Error "); })) << tmux.Capture();
  tmux.Keys("C-y -l 50");
  ASSERT_TRUE(WaitFor([&] { return shows("50 ") && !shows("150"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return !shows(" Values ") && shows(" abc = 50 "); })) << tmux.Capture();
  tmux.Keys("q");
}

// A dialog of masked lines on the terminal: typed digits fill the date's
// placeholders around its literals, a click on the spin button's upper
// arrow steps the number, and the record reaches the window.
TEST(TerminalConsole, MaskedLinesAndASpinButtonInTmux) {
  RequireTmux();
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start(QOR_DESKCHECK, 80, 24)) << "tmux cannot start";
  auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  auto textAt = [&](std::size_t X, std::size_t Y, const std::u32string& Text) {
    const std::vector<std::u32string> lines = Lines(tmux.Capture());
    return Y < lines.size() && lines[Y].substr(X, Text.size()) == Text;
  };
  ASSERT_TRUE(WaitFor([&] { return shows("Please wait..."); })) << tmux.Capture();
  tmux.Keys("F9");
  ASSERT_TRUE(WaitFor([&] { return shows(" Masks ") && shows("Number"); })) << tmux.Capture();
  tmux.Keys("-l 0102");
  ASSERT_TRUE(WaitFor([&] { return shows("01.02.____"); })) << tmux.Capture();
  // The dialog is centred at (20, 7): the number's text starts at column
  // 33 of row 11, its spin button's upper arrow is at column 37.
  tmux.Keys("-l " + Quote("\x1b[<0;38;12M\x1b[<0;38;12m"));
  ASSERT_TRUE(WaitFor([&] { return textAt(33, 11, U"5 "); })) << tmux.Capture();
  tmux.Keys("-l " + Quote("\x1b[<0;38;12M\x1b[<0;38;12m"));
  ASSERT_TRUE(WaitFor([&] { return textAt(33, 11, U"10"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return !shows(" Masks ") && shows(" 01.02 10 255 "); })) << tmux.Capture();
  tmux.Keys("q");
}

// A question in a message box and the system-error box of a drive not
// ready, each over the windows; Esc leaves the windows exactly as they were.
TEST(TerminalConsole, ShowsAMessageBoxAndTheSystemErrorBoxOverTheWindowsInTmux) {
  RequireTmux();
  TmuxServer tmux;
  ASSERT_NO_FATAL_FAILURE(StartDeskcheck(tmux));
  auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  const std::string before = tmux.Capture();
  tmux.Keys("F2");
  ASSERT_TRUE(WaitFor([&] { return shows(" Confirmation ") && shows("Stop the search?") && shows("Yes"); }))
      << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return tmux.Capture() == before; })) << tmux.Capture();
  tmux.Keys("F3");
  ASSERT_TRUE(WaitFor([&] { return shows(" Critical error ") && shows("#21") && shows("Retry"); }))
      << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return tmux.Capture() == before; })) << tmux.Capture();
  tmux.Keys("q");
}

// A dialog of the further controls: what its line held when OK ended it is
// in the line's history the next time, where Space locks it.
TEST(TerminalConsole, ADialogOfClustersAndAHistoryListRunsInTmux) {
  RequireTmux();
  TmuxServer tmux;
  ASSERT_NO_FATAL_FAILURE(StartDeskcheck(tmux));
  auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  tmux.Keys("F8");
  ASSERT_TRUE(WaitFor([&] {
    return shows(" Controls ") && shows("[ ] Bold") && shows(") Left") && shows("[Small") && shows("Item 4") &&
           shows("Colours");
  })) << tmux.Capture();
  tmux.Keys("-l abc");
  ASSERT_TRUE(WaitFor([&] { return shows("abc"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return !shows(" Controls "); })) << tmux.Capture();
  tmux.Keys("F8");
  ASSERT_TRUE(WaitFor([&] { return shows(" Controls ") && !shows("abc"); })) << tmux.Capture();
  tmux.Keys("Down");
  ASSERT_TRUE(WaitFor([&] { return shows(" abc"); })) << tmux.Capture();
  tmux.Keys("Space");
  ASSERT_TRUE(WaitFor([&] { return shows("\u25A0abc"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return shows("abc") && !shows("\u25A0abc"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !shows(" Controls "); })) << tmux.Capture();
  tmux.Keys("q");
}

// The standard file dialog on a directory that holds a FIFO, with the
// preview on: the focus moves over the FIFO (its row stays empty, nothing
// waits on it) and on to the next file, whose first line shows; the FIFO
// can still be chosen.
TEST(TerminalConsole, TheFileDialogPassesOverAFifoWithThePreviewInTmux) {
  RequireTmux();
  const std::string dir = test::MakeTempDir("fifo");
  test::WriteHostFile(dir + "/a.txt", "alpha line\n");
  ASSERT_EQ(mkfifo((dir + "/b.pipe").c_str(), 0600), 0);
  test::WriteHostFile(dir + "/c.txt", "\n  charlie line\n");
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start("sh -c " + Quote("cd " + Quote(dir) + " && exec " + Quote(QOR_DESKCHECK)), 80, 24))
      << "tmux cannot start";
  auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  ASSERT_TRUE(WaitFor([&] { return shows("Please wait..."); })) << tmux.Capture();
  tmux.Keys("Down");
  ASSERT_TRUE(WaitFor([&] { return !shows("Please wait..."); })) << tmux.Capture();
  tmux.Keys("F4");
  ASSERT_TRUE(WaitFor([&] { return shows(" Open ") && shows("b.pipe"); })) << tmux.Capture();
  tmux.Keys("Tab");
  ASSERT_TRUE(WaitFor([&] { return shows("alpha line"); })) << tmux.Capture();
  tmux.Keys("Down");
  ASSERT_TRUE(WaitFor([&] { return !shows("alpha line"); })) << tmux.Capture();
  tmux.Keys("Down");
  ASSERT_TRUE(WaitFor([&] { return shows("charlie line"); })) << tmux.Capture();
  tmux.Keys("Up Enter");
  ASSERT_TRUE(WaitFor([&] { return !shows(" Open "); })) << tmux.Capture();
  tmux.Keys("q");
}

// Started normally, it shows a message window with a text of the language
// file until the first key.
TEST(TerminalConsole, ShowsAMessageWindowFromTheLanguageFileInTmux) {
  RequireTmux();
  TmuxServer tmux;
  ASSERT_TRUE(tmux.Start(QOR_DESKCHECK, 80, 24)) << "tmux cannot start";
  ASSERT_TRUE(WaitFor([&] { return tmux.Capture().find("Please wait...") != std::string::npos; }))
      << tmux.Capture();
  tmux.Keys("Down");
  ASSERT_TRUE(WaitFor([&] { return tmux.Capture().find("Please wait...") == std::string::npos; }))
      << tmux.Capture();
  tmux.Keys("q");
}

// Commands run as the application runs them: the user's screen is back
// and the keys reach the child, Ctrl+C ends the child and not the program,
// a resize reaches the child, and the program's screen comes back with the
// child's output kept as the user screen.
TEST(TerminalConsole, RunsCommandsOnTheTerminalInTmux) {
  RequireTmux();
  const std::string log = test::MakeTempDir("run") + "/run.log";
  TmuxServer tmux;
  const std::string run = Quote(QOR_RUNCHECK) + " " + Quote(log) + " " +
                          Quote("stty -echo; echo ready; exec cat") + " " +
                          Quote("stty size; while [ \"$(stty size)\" = '12 60' ]; do sleep 0.05; done; echo \"now $(stty size)\"");
  ASSERT_TRUE(tmux.Start(run, 60, 12)) << "tmux cannot start";
  auto shows = [&](const std::u32string& Line) {
    const std::vector<std::u32string> lines = Lines(tmux.Capture());
    return std::find(lines.begin(), lines.end(), Line) != lines.end();
  };
  // With echo off, "go" comes back only from cat.
  ASSERT_TRUE(WaitFor([&] { return shows(U"ready"); })) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("QOR screen"), std::string::npos) << tmux.Capture();
  tmux.Keys("go Enter");
  ASSERT_TRUE(WaitFor([&] { return shows(U"go"); })) << tmux.Capture();
  tmux.Keys("C-c");
  ASSERT_TRUE(WaitFor([&] { return shows(U"12 60"); })) << tmux.Capture();
  EXPECT_EQ(test::ReadHostFile(log), "code 130 signal 2 last go\n");
  tmux.Resize(70, 20);
  ASSERT_TRUE(WaitFor([&] { return tmux.Capture().find("QOR screen after 2") != std::string::npos; }))
      << tmux.Capture();
  EXPECT_EQ(test::ReadHostFile(log), "code 130 signal 2 last go\ncode 0 signal 0 last now 20 70\n");
  tmux.Keys("q");
  ASSERT_TRUE(WaitFor([&] { return tmux.Format("#{pane_dead}") == "1"; })) << tmux.Capture();
}

}  // namespace
}  // namespace qor
