// The command line on the application's desktop: its keys, the text's
// limit, history recall, the prompt styles, the commands and the mouse,
// drawing and the cursor, when it takes input, the prepared command, the
// prompt language, its record in the desktop file and the unreadable
// current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "shell/host/drivemap.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "ui/controls/inputline.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/windows/desktop.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;
// Drives the command line of a running application on the headless console and checks its text,
// cursor, prompt, history and the commands it sends. The fixture's Keys, Type and Command hand
// events straight to the line and return once they are handled, while Key with Run takes the way
// through the console and the application's event loop. Much of the state is global, such as
// CmdLineText, the history, CommandLineSetup and UiSettings, so each table of cases sets what it
// depends on before it acts. Commands meant for the application are caught by a Recorder in the
// desktop, and replaced seams stand in for the panels and the macro expansion.
constexpr uint8_t kShift = os::kModShift, kCtrl = os::kModCtrl, kAlt = os::kModAlt;

// Takes the commands of a list before the application's views do, and
// writes them down.
class Recorder : public TView {
 public:
  explicit Recorder(std::vector<uint32_t> Take) : TView(TRect()), Take_(std::move(Take)) {
    // A pre-process view is offered a command ahead of the current view, so the empty rectangle
    // and the lack of focus do not matter.
    Options |= ofPreProcess;
    EventMask = evCommand;
  }
  // The command is written down before ClearEvent, which marks the event as handled and so keeps
  // it from the application. Info is kept as a bare pointer; what it points to may be gone by the
  // time a test reads Seen.
  void HandleEvent(TEvent& Event) override {
    if (Event.What != evCommand) return;
    for (uint32_t c : Take_) {
      if (c != Event.Message.Command) continue;
      Seen.push_back({c, Event.Message.InfoPtr});
      ClearEvent(Event);
    }
  }
  struct Command {
    uint32_t Number;
    void* Info;
  };
  std::vector<Command> Seen;

 private:
  std::vector<uint32_t> Take_;
};

class CmdLineTest : public test::AppTest {
 protected:
  // The order matters: the directory and drive W: must exist before LfnChDir can go there, and the
  // line exists only after the base SetUp has built the application. FreeHistories gives the tests
  // that count entries an empty start, and ReadCurrentDir makes the line take up the directory
  // just changed to.
  void SetUp() override {
    Host = test::MakeTempDir("w");
    mkdir((Host + "/WORK").c_str(), 0700);
    test::MapDrive('W', Host);
    AppTest::SetUp();
    FreeHistories();
    LfnChDir("W:\\WORK");
    ASSERT_NE(CmdLine(), nullptr);
    Line()->ReadCurrentDir();
  }
  TCmdLine* Line() { return CmdLine(); }
  // Calls the line's own handler, past the console's queue and the views above it. No Run is
  // needed, and a key the line does not take simply ends here.
  void Keys(std::initializer_list<uint32_t> Codes) {
    for (uint32_t c : Codes) {
      TEvent e;
      e.What = evKeyDown;
      e.Key.KeyCode = c;
      Line()->HandleEvent(e);
    }
  }
  void Type(std::string_view S) {
    // The cast keeps a character above 127 from being sign-extended into the upper bits of the
    // 32-bit key code.
    for (char c : S) Keys({static_cast<uint8_t>(c)});
  }
  // The message is handled before this returns, so Info may point to a local of the caller.
  void Command(uint32_t Number, void* Info = nullptr) { Message(Line(), evCommand, Number, Info); }
  // Writes the state directly, without the editing code, and leaves CmdLineChanged as it was. Cur
  // must not lie beyond the end of Text.
  void Set(std::string_view Text, uint16_t Cur) {
    CmdLineText = Text;
    Line()->CurPos = Cur;
    Line()->FirstPos = 0;
  }
  std::string Host;
};

TEST_F(CmdLineTest, SitsOnTheDesktopsLastRowWithThePromptOfTheDirectory) {
  const TRect r = Line()->GetBounds();
  EXPECT_EQ(r.A.Y, Framework.Desktop->Size.Y - 1);
  EXPECT_EQ(r.B.X, Framework.Desktop->Size.X);
  EXPECT_EQ(UiSeams.Shell.CommandLine(), Line());
  EXPECT_EQ(CurDirText, "W:\\WORK");
  EXPECT_EQ(Line()->Prompt, "W:\\WORK>");
  Type("dir");
  Run(20);
  // The desktop begins on screen row 1, so its last row, 21 in its own count, is row 22 of the
  // screen.
  EXPECT_EQ(Glyphs(0, 22, 13), "W:\\WORK>dir  ");
  // The prompt and the text in the command line's own colours.
  const String& pal = AppPalette();
  // Palette entries count from 1 and the string from 0, hence the - 1. The prompt "W:\WORK>" fills
  // columns 0 to 7, so column 8 holds the first typed character.
  EXPECT_EQ(Con.AttrAt(0, 22), static_cast<uint8_t>(pal[0xE4 - 1]));
  EXPECT_EQ(Con.AttrAt(8, 22), static_cast<uint8_t>(pal[0xE5 - 1]));
}

TEST_F(CmdLineTest, TheEditingKeys) {
  const uint32_t ins = os::kbIns, del = os::kbDel, bs = os::kbBack;
  // The keys of a case act one after another and only the end is compared. In the Ctrl+V case X
  // replaces b, giving "aXc", then 0x16 turns insertion back on and Y makes it "aXYc" with the
  // cursor at 3. Ctrl+Backspace takes the word "c" off "copy a.b c" and leaves the blank; two 0x7F
  // take the blank as well.
  const struct {
    const char* Text;
    uint16_t Cur;
    std::vector<uint32_t> Keys;
    const char* Want;
    uint16_t WantCur;
  } cases[] = {
      {"ac", 1, {'b'}, "abc", 2},
      {"abc", 1, {ins, 'X'}, "aXc", 2},                     // overwrite
      {"ab", 2, {ins, 'X'}, "abX", 3},                      // overwrite at the end appends
      {"abc", 1, {KeyCodeOf(PcKey::V, kCtrl), 'X', 0x16, 'Y'}, "aXYc", 3},  // Ctrl+V, and 0x16 back
      {"abc", 2, {bs}, "ac", 1},
      {"abc", 0, {bs, KeyCodeOf(PcKey::Backspace, kShift)}, "abc", 0},
      {"abc", 1, {del}, "ac", 1},
      {"abc", 3, {del}, "abc", 3},
      {"abc", 1, {os::kbHome}, "abc", 0},
      {"abc", 1, {KeyCodeOf(PcKey::End, kCtrl | kShift)}, "abc", 3},
      {"abc", 0, {os::kbLeft, os::kbRight, os::kbRight, KeyCodeOf(PcKey::D, kCtrl)}, "abc", 3},
      {"abc", 3, {os::kbRight, KeyCodeOf(PcKey::S, kCtrl)}, "abc", 2},
      {"dir foo.txt", 11, {os::kbCtrlLeft}, "dir foo.txt", 8},
      {"dir foo.txt", 11, {os::kbCtrlLeft, 0x01, KeyCodeOf(PcKey::A, kCtrl)}, "dir foo.txt", 0},
      {"dir foo.txt", 0, {os::kbCtrlRight, 0x06}, "dir foo.txt", 8},
      {"copy a.b c", 10, {KeyCodeOf(PcKey::Backspace, kCtrl)}, "copy a.b ", 9},
      {"copy a.b c", 10, {0x7F, 0x7F}, "copy a.b", 8},
      {"copy a", 0, {KeyCodeOf(PcKey::Backspace, kCtrl | kShift)}, " a", 0},
      {"x", 1, {0x05}, "x\x05", 2},                          // a control character without a scan code
      {"x", 1, {KeyCodeOf(PcKey::B, kCtrl), os::kbF5, os::kbTab}, "x", 1},  // not the line's
      {"some text", 4, {os::kbEsc}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Set(c.Text, c.Cur);
    // Ins and Ctrl+V switch this mode and it outlasts a case, so each one must start in insert
    // mode.
    Line()->Overwrite = 0;
    for (uint32_t k : c.Keys) Keys({k});
    EXPECT_EQ(CmdLineText, c.Want);
    EXPECT_EQ(Line()->CurPos, c.WantCur);
  }
}

TEST_F(CmdLineTest, TheTextStopsAtItsLimitWithABeep) {
  const std::string full(255, 'x');
  Set(full, 255);
  Type("y");
  EXPECT_EQ(CmdLineText, full);
  // Beeps gathers over the whole test: the 2 expected below also shows that overwriting a
  // character of a full line made no sound.
  EXPECT_EQ(Con.Beeps.size(), 1u);
  // Over a character it still types; an insertion that would not fit is refused whole.
  Set(full, 10);
  Line()->Overwrite = 1;
  Type("y");
  EXPECT_EQ(CmdLineText[10], 'y');
  Line()->Overwrite = 0;
  // The insert command puts a blank on both sides here. "abcdef" would need 250 + 8 = 258
  // characters and is refused, while "abc" needs 250 + 5 = 255 and just fits.
  Set(std::string(250, 'x'), 250);
  String name = "abcdef";
  Command(cmCmdLineInsert, &name);
  EXPECT_EQ(CmdLineText.size(), 250u);
  EXPECT_EQ(Con.Beeps.size(), 2u);
  name = "abc";
  Command(cmCmdLineInsert, &name);
  EXPECT_EQ(CmdLineText.size(), 255u);
}

TEST_F(CmdLineTest, UpStoresAnEditedLineAndDownPastTheNewestIsEmpty) {
  AddCmdHistory("a");
  AddCmdHistory("b");
  // The place past the newest entry is the count itself, here 2, so that Up goes to the last
  // entry.
  CmdHistoryPos = CmdHistoryCount();
  Type("c");
  EXPECT_TRUE(CmdLineChanged);
  // The first Up stores "c" as the third entry and shows the one before it, "b". Up on the oldest
  // entry stays at "a"; Down past the newest gives an empty line and stays there.
  const struct {
    uint32_t Key;
    const char* Want;
  } steps[] = {{os::kbUp, "b"},
               {KeyCodeOf(PcKey::Up, kShift), "a"},
               {KeyCodeOf(PcKey::E, kCtrl), "a"},
               {os::kbDown, "b"},
               {KeyCodeOf(PcKey::Down, kShift), "c"},
               {KeyCodeOf(PcKey::X, kCtrl), ""},
               {os::kbDown, ""}};
  for (const auto& s : steps) {
    Keys({s.Key});
    EXPECT_EQ(CmdLineText, s.Want);
    EXPECT_EQ(Line()->CurPos, CmdLineText.size());
    // A recalled line counts as unedited. Otherwise each further step would store it again and the
    // count below would not be 3.
    EXPECT_FALSE(CmdLineChanged);
  }
  EXPECT_EQ(CmdHistoryCount(), 3);
  EXPECT_EQ(GetCmdHistoryLine(2), "c");
  // A cursor move keeps the edit: Up still stores it.
  Type("d");
  // "d" becomes entry 3, and Up then shows entry 2, "c".
  Keys({os::kbLeft, os::kbUp});
  EXPECT_EQ(CmdHistoryCount(), 4);
  EXPECT_EQ(CmdLineText, "c");
}

TEST_F(CmdLineTest, AltSlashStepsThroughTheAllowedStyles) {
  const uint32_t next = KeyCodeOf(PcKey::Slash, kAlt), back = KeyCodeOf(PcKey::Slash, kAlt | kShift);
  const uint32_t ctrl = KeyCodeOf(PcKey::Slash, kAlt | kCtrl);
  // The low three bits of Options allow the styles 1, 2 and 3, and style 0 can be reached in every
  // case. 5 has the bits for 1 and 3, so Alt+/ goes 1, 3, 0 and with Shift 3, 1, 0; with Ctrl it
  // goes forward too. With 0 the style stays 0.
  const struct {
    uint16_t Options;
    uint32_t Key;
    std::vector<int32_t> Styles;
  } cases[] = {
      {5, next, {1, 3, 0}},
      {5, back, {3, 1, 0}},
      {5, ctrl, {1, 3, 0}},
      {7, next, {1, 2, 3, 0}},
      {0, next, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Options);
    CommandLineSetup.Options = c.Options;
    Line()->SetPromptStyle(0);
    for (int32_t want : c.Styles) {
      Keys({c.Key});
      EXPECT_EQ(Line()->PromptStyle, want);
      EXPECT_EQ(PromptBraced, want == 3);
    }
  }
  // Each step starts from the prompt the last one left, so SetPromptStyle has to take off the old
  // marks before it puts on the new: "(C:\WORK)" becomes "C:\WORK>", not "(C:\WORK)>".
  const struct {
    int32_t Style;
    const char* Prompt;
  } prompts[] = {{2, "(C:\\WORK)"}, {0, "C:\\WORK>"}, {1, "[C:\\WORK]"}, {3, "{C:\\WORK}"}, {0, "C:\\WORK>"}};
  Line()->Prompt = "C:\\WORK";
  for (const auto& p : prompts) {
    Line()->SetPromptStyle(p.Style);
    EXPECT_EQ(Line()->Prompt, p.Prompt);
  }
  // Half the view's width at most.
  Line()->Prompt = "W:\\" + std::string(60, 'd');
  Line()->SetPromptStyle(0);
  // The view is 80 columns wide and the directory alone has 63 characters, so the prompt is cut to
  // 40.
  EXPECT_EQ(Line()->Prompt.size(), 40u);
}

TEST_F(CmdLineTest, EscOnAnEmptyLineShowsTheUserScreenOnlyWithTheOption) {
  // Taking both commands keeps the application from acting on them, so the screen stays the same
  // between the cases. They arrive within the Keys call.
  auto* rec = new Recorder({cmBlankScreen, cmClose});
  Framework.Desktop->Insert(rec);
  const struct {
    uint32_t Options;
    bool UserScreen;
    std::vector<uint32_t> Sent;
  } cases[] = {
      {0x04, false, {cmBlankScreen}},
      {0x00, false, {}},
      {0x04, true, {cmClose}},
  };
  for (const auto& c : cases) {
    // Only bit 0x04 is changed; the other interface options keep their values.
    UiSettings.InterfaceOptions = (UiSettings.InterfaceOptions & ~0x04u) | c.Options;
    AppState.UserScreenShown = c.UserScreen;
    rec->Seen.clear();
    Set("", 0);
    Keys({os::kbEsc});
    std::vector<uint32_t> sent;
    for (const auto& s : rec->Seen) sent.push_back(s.Number);
    EXPECT_EQ(sent, c.Sent);
  }
  // The flag is global, so it is put back before the application is taken down.
  AppState.UserScreenShown = false;
}

TEST_F(CmdLineTest, EnterHandsTheLineToTheApplicationWhichRunsIt) {
  Type("true");
  // Enter goes through the console, because the application has to receive the line's request and
  // run the command; Run gives it the time to do so.
  Key(10, PcKey::Enter);
  Run(30);
  EXPECT_TRUE(test::ExecutedCommands().empty());  // the application ran it itself
  EXPECT_EQ(CmdLineText, "");
  EXPECT_EQ(CmdHistoryCount(), 1);
  EXPECT_EQ(GetCmdHistoryLine(0), "true");
  EXPECT_EQ(CmdHistoryPos, 1);
  // Blanks alone are not stored; the hand-over stores and empties the line.
  Set("   ", 3);
  Command(cmRunTypedCommand);
  EXPECT_EQ(CmdHistoryCount(), 1);
  Set("ls", 2);
  HandOverCommandLine();
  EXPECT_EQ(CmdLineText, "");
  EXPECT_EQ(GetCmdHistoryLine(1), "ls");
}

TEST_F(CmdLineTest, TheClipboardAndTheInsertingCommands) {
  Set("one", 3);
  // Copy, empty, paste: the pasted text gets a blank after it. The cut that follows therefore puts
  // "one " with its blank on the clipboard.
  Keys({KeyCodeOf(PcKey::Insert, kCtrl), os::kbEsc, KeyCodeOf(PcKey::Insert, kShift)});
  EXPECT_EQ(CmdLineText, "one ");
  Keys({KeyCodeOf(PcKey::Delete, kShift)});
  EXPECT_EQ(CmdLineText, "");
  std::string clip;
  UiSeams.Panels.ClipboardFirstLine(clip);
  EXPECT_EQ(clip, "one ");
  // Insertion adds a blank before the name only when there is text before the cursor that does not
  // already end in one, and always one after it in these cases. Replacing drops the whole old
  // line, adds no blank and puts the cursor at the end.
  const struct {
    const char* Text;
    uint16_t Cur;
    uint32_t Command;
    const char* Info;
    const char* Want;
    uint16_t WantCur;
  } cases[] = {
      {"dir", 3, cmCmdLineInsert, "a.txt", "dir a.txt ", 10},
      {"dir ", 4, cmCmdLineInsert, "a.txt", "dir a.txt ", 10},
      {"", 0, cmCmdLineInsert, "a.txt", "a.txt ", 6},
      {"old", 1, cmCmdLineReplace, "new text", "new text", 8},
  };
  for (const auto& c : cases) {
    Set(c.Text, c.Cur);
    String info = c.Info;
    Command(c.Command, &info);
    EXPECT_EQ(CmdLineText, c.Want);
    EXPECT_EQ(Line()->CurPos, c.WantCur);
  }
}

TEST_F(CmdLineTest, TheMouseMovesTheCursorAndADoubleClickOpensTheHistory) {
  int dialogs = 0;
  AddCmdHistory("ls");
  // The history dialog is modal, so the double click below does not return until it closes. The
  // watcher must be in place first: it sees a top view other than the application and the desktop,
  // and sends Esc just once.
  Watch([&] {
    if (Framework.TopView && Framework.TopView != App && Framework.TopView != Framework.Desktop && !dialogs) {
      ++dialogs;
      Key(0, os::PcKey::Esc);
    }
  });
  Set("abcdef", 0);
  // The line's bounds are relative to the desktop while the mouse position is in screen
  // coordinates, so the desktop's origin is added.
  const int row = Line()->GetBounds().A.Y + Framework.Desktop->Origin.Y;
  const int prompt = static_cast<int>(Line()->Prompt.size());
  // The cases build on each other: the third leaves the cursor at 0, the right button at column 70
  // moves it to 1, and the last one moves it back to 0.
  const struct {
    int X;
    uint8_t Buttons, Double;
    uint16_t Want;
  } clicks[] = {
      {prompt + 3, mbLeftButton, 0, 3},
      {prompt + 30, mbLeftButton, 0, 6},   // beyond the text: its end
      {0, mbLeftButton, 0, 0},             // on the prompt: the start
      {70, mbRightButton, 0, 1},           // right of the middle: Right
      {prompt + 1, mbRightButton, 0, 0},   // left of it: Left
  };
  for (const auto& c : clicks) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = c.Buttons;
    e.Mouse.Where = {c.X, row};
    Line()->HandleEvent(e);
    EXPECT_EQ(Line()->CurPos, c.Want) << c.X;
  }
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Buttons = mbLeftButton;
  e.Mouse.Double = 1;
  e.Mouse.Where = {prompt, row};
  Line()->HandleEvent(e);
  EXPECT_EQ(dialogs, 1);
}

TEST_F(CmdLineTest, TheCursorFollowsTheTextWithItsShape) {
  Set(std::string(100, 'a'), 100);
  Line()->DrawView();
  // The prompt takes 8 of the 80 columns and one cell is kept for the cursor, which leaves 71
  // characters. The text is shown from 100 - 71 = 29 on, and the cursor stands in column 8 + 100 -
  // 29 = 79.
  EXPECT_EQ(Line()->FirstPos, 100 - (80 - 8 - 1));  // the prompt is "W:\WORK>"
  // Bit 0x08 swaps the two shapes: insertion has shape 1 without it and 2 with it, overwriting the
  // other way round.
  const struct {
    uint8_t Overwrite;
    uint32_t Options;
    uint8_t Shape;
  } cases[] = {{0, 0, 1}, {1, 0, 2}, {0, 0x08, 2}, {1, 0x08, 1}};
  for (const auto& c : cases) {
    Line()->Overwrite = c.Overwrite;
    UiSettings.InterfaceOptions = (UiSettings.InterfaceOptions & ~0x08u) | c.Options;
    Line()->Update();
    EXPECT_EQ(CursorShape, c.Shape);
    EXPECT_EQ(CursorX, 79);
    EXPECT_EQ(CursorY, Line()->GetBounds().A.Y + Framework.Desktop->Origin.Y);
  }
  Set("ab", 1);
  Line()->DrawView();
  Line()->Update();
  EXPECT_EQ(Line()->FirstPos, 0);
  // The short text needs no scrolling, so the cursor is at the prompt's 8 columns plus position 1.
  EXPECT_EQ(CursorX, 9);
}

// A window that stands for the panel window when Panels is set.
TEST_F(CmdLineTest, ItTakesInputOnlyUnderThePanelsOrTheUserScreen) {
  // Static, so that the lambda below can read it without a capture.
  static TView* panels = nullptr;
  auto* w = new TWindow(TRect(0, 0, 40, 10), "w", 1);
  Framework.Desktop->Insert(w);
  // Whether the line takes input depends on the current window, so the checks mean something only
  // if the new window really is the current one.
  ASSERT_EQ(Framework.Desktop->Current, w);
  Set("", 0);
  Type("x");
  EXPECT_EQ(CmdLineText, "");
  panels = w;
  UiSeams.Panels.IsPanelWindow = [](const TView* V) { return V == panels; };
  Type("x");
  EXPECT_EQ(CmdLineText, "x");
  // A panel window that covers the line leaves it without input.
  TRect all(0, 0, 80, 22);
  // 22 rows reach down to the desktop's last row, where the line sits.
  w->Locate(all);
  Type("y");
  EXPECT_EQ(CmdLineText, "x");
  FreeObject(w);
  Type("z");
  EXPECT_EQ(CmdLineText, "xz");
  // Any view would do to stand for a running screen saver; the pointer is cleared again so that
  // the application does not go on believing in one.
  AppState.CurrentSaver = Line();
  EXPECT_FALSE(Line()->CmdLineActive());
  AppState.CurrentSaver = nullptr;
}

TEST_F(CmdLineTest, AHiddenLineAsksToBeShownBeforeTyping) {
  // The recorder takes the request, so nothing shows the line and the typed key is lost. That is
  // why the text stays empty below.
  auto* rec = new Recorder({cmShowCommandLine});
  Framework.Desktop->Insert(rec);
  UiSettings.InterfaceAdvOptions |= 0x40;
  Line()->Hide();
  Set("", 0);
  Type("a");
  ASSERT_EQ(rec->Seen.size(), 1u);
  EXPECT_EQ(CmdLineText, "");  // it stayed hidden
  // Alt+X and a cursor key type no text, so they do not ask for the line.
  Keys({KeyCodeOf(PcKey::X, kAlt), os::kbLeft});
  EXPECT_EQ(rec->Seen.size(), 1u);
  // Shown, it takes the key; an emptied line asks again (the panels come back).
  Line()->Show();
  Type("a");
  EXPECT_EQ(CmdLineText, "a");
  EXPECT_EQ(rec->Seen.size(), 1u);
  Keys({os::kbBack});
  EXPECT_EQ(rec->Seen.size(), 2u);
}

TEST_F(CmdLineTest, TheRunModesWrapATypedCommand) {
  // Static for the lambda, which captures nothing, and so emptied at the start for a repeated run.
  static std::vector<std::string> expanded;
  expanded.clear();
  ShellSeams.Later.ExpandCommandMacros = [](String& C) {
    expanded.push_back(C.str());
    C += "!";
    return true;
  };
  // A mode's text without "~" gets the command after it with a blank between, even when it is
  // empty, hence " dir"; with "~" each one is replaced, so "a ~ b ~" gives "a dir b dir". Options
  // bit 0x40 keeps the mode for the next command, otherwise it falls back to 0. Bit 0x20 has the
  // macros expanded.
  const struct {
    int32_t Mode;
    const char *Mode1, *Mode2;
    uint16_t Options;
    const char* Want;
    int32_t ModeAfter;
  } cases[] = {
      {0, "start -max command /c", "", 0x05, "dir", 0},
      {1, "start -max command /c", "", 0x05, "start -max command /c dir", 0},
      {1, "a ~ b ~", "", 0x45, "a dir b dir", 1},
      {2, "x", "", 0x05, " dir", 0},
      {2, "x", "~", 0x25, "dir!", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Want);
    CommandLineSetup.UserMode1 = c.Mode1;
    CommandLineSetup.UserMode2 = c.Mode2;
    CommandLineSetup.Options = c.Options;
    Line()->PromptStyle = c.Mode;
    String cmd = "dir";
    ASSERT_TRUE(PrepareTypedCommand(cmd));
    EXPECT_EQ(cmd, c.Want);
    EXPECT_EQ(Line()->PromptStyle, c.ModeAfter);
  }
  // Only the last case has bit 0x20, so the expansion ran once, and it got the command without the
  // "!" it adds itself.
  EXPECT_EQ(expanded, std::vector<std::string>{"dir"});
  // What would not fit does not run, and the line keeps its mode.
  CommandLineSetup.Options = 0x05;
  // Two copies of 200 characters and a blank make 401, more than the 255 a line can hold.
  CommandLineSetup.UserMode1 = "~ ~";
  Line()->PromptStyle = 1;
  String cmd(std::string(200, 'c'));
  EXPECT_FALSE(PrepareTypedCommand(cmd));
  EXPECT_EQ(cmd.size(), 200u);
  EXPECT_EQ(Line()->PromptStyle, 1);
  CmdLineText = cmd;
  String data;
  // GetData meets the same limit and gives an empty string instead of a cut command, which might
  // do something else than was typed.
  Line()->GetData(&data);
  EXPECT_EQ(data, "");
  EXPECT_EQ(Line()->DataSize(), 256u);
}

TEST_F(CmdLineTest, ThePromptLanguage) {
  os::Environment().Set("QORPROMPTVAR", " v ");
  // $H takes back the character before it and does nothing at the start; $@ drops the two
  // characters after it, so "xyz" leaves "z". A "%" without a partner stays as it is, and a
  // variable's blanks are kept. $V, $X and a "$" at the end give nothing. Without a drive or
  // server name $N gives "?".
  const struct {
    const char *Template, *Dir, *Want;
  } cases[] = {
      {"$P$G", "C:\\WORK", "C:\\WORK>"},
      {"$N$Q", "C:\\WORK", "C="},
      {"$H$P", "C:\\WORK", "C:\\WORK"},
      {"ab$h", "C:\\", "a"},
      {"$N", "\\\\SERVER\\SHARE", "R"},
      {"$N", "\\\\", "?"},
      {"$N", "", "?"},
      {"$@xyz", "C:\\", "z"},
      {"[%QORPROMPTVAR%]", "C:\\", "[ v ]"},
      {"50%", "C:\\", "50%"},
      {"a%b$G", "C:\\", "a%b>"},
      {"$A$B$C$F$L$S$$", "C:\\", "&|()< $"},
      {"$V$X$", "C:\\", ""},
      {"$W", "C:\\WORK\\SUB", "SUB"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandPromptTemplate(c.Template, c.Dir, 40), c.Want) << c.Template;
  // The date and the time of the clock, the time without its trailing blank.
  String date, time;
  FormatDateStr(5, 3, 2024, date);
  FormatTimeStr(false, 12, 34, 56, time);
  TrimRight(time);
  EXPECT_EQ(ExpandPromptTemplate("$D", "C:\\", 40), date);
  EXPECT_EQ(ExpandPromptTemplate("$T|", "C:\\", 40), time + "|");
  // The directory has 33 characters; a width of 10 leaves room for 9, one fewer than the width.
  EXPECT_EQ(ExpandPromptTemplate("$P", "C:\\" + std::string(30, 'd'), 10).size(), 9u);
  // With the option the prompt is the template's, for the current directory.
  CommandLineSetup.Options |= 0x80;
  CommandLineSetup.Appearance = "$N:$W$G";
  EXPECT_EQ(Line()->PromptText(), "W:WORK>");
  // The kind of the drive from the application's drive map; none without one.
  ASSERT_NE(DriveMap, nullptr);
  EXPECT_NE(ExpandPromptTemplate("$M", "W:\\", 40), "");
  // The map belongs to the running application, so it is only set aside and must be put back
  // before the test ends.
  TDriveMap* map = DriveMap;
  DriveMap = nullptr;
  EXPECT_EQ(ExpandPromptTemplate("$M", "C:\\", 40), "");
  DriveMap = map;
}

TEST_F(CmdLineTest, TheRecordInTheDesktopFile) {
  Set("dir *.txt", 4);
  Line()->Overwrite = 1;
  Line()->SetPromptStyle(2);
  CommandLineSetup.Options = 0x0D;
  Local<TMemoryStream> s;
  StoreCmdLineState(s);
  // The leading byte 1, the style in 4, the text with its length byte in 1 + 9, the cursor and the
  // first shown position in 2 each, and the overwrite byte: 20 in all.
  EXPECT_EQ(s.GetSize(), 1 + 4 + 10 + 2 + 2 + 1);
  Set("", 0);
  Line()->Overwrite = 0;
  Line()->SetPromptStyle(0);
  s.Seek(0);
  LoadCmdLineState(s);
  EXPECT_EQ(CmdLineText, "dir *.txt");
  // The loaded text counts as edited, so that moving through the history stores it first and does
  // not lose it.
  EXPECT_TRUE(CmdLineChanged);
  EXPECT_EQ(Line()->CurPos, 4);
  EXPECT_EQ(Line()->Overwrite, 1);
  EXPECT_EQ(Line()->PromptStyle, 2);
  EXPECT_EQ(Line()->Prompt, "(W:\\WORK)");
  // Without Options bit 0x08 only the byte 0: the line stays empty in mode 0.
  CommandLineSetup.Options = 0x05;
  Local<TMemoryStream> off;
  StoreCmdLineState(off);
  EXPECT_EQ(off.GetSize(), 1);
  Set("", 0);
  Line()->SetPromptStyle(0);
  off.Seek(0);
  LoadCmdLineState(off);
  EXPECT_EQ(CmdLineText, "");
  EXPECT_EQ(Line()->PromptStyle, 0);
  // Stored values out of their ranges are brought in.
  Local<TMemoryStream> bad;
  // Written in the order the loader reads: style 9 does not exist and becomes 0, and cursor 300 is
  // brought back to 2, the length of "ab".
  bad.WriteNum<uint8_t>(1);
  bad.WriteNum<int32_t>(9);
  bad.WriteString("ab");
  bad.WriteNum<uint16_t>(300);
  bad.WriteNum<uint16_t>(400);
  bad.WriteNum<uint8_t>(7);
  bad.Seek(0);
  LoadCmdLineState(bad);
  EXPECT_EQ(Line()->PromptStyle, 0);
  EXPECT_EQ(Line()->CurPos, 2);
  EXPECT_LE(Line()->FirstPos, 2);
}

TEST_F(CmdLineTest, AnUnreadableDirectoryOffersAnotherDrive) {
  LfnChDir("W:\\WORK");
  ASSERT_EQ(rmdir((Host + "/WORK").c_str()), 0);
  // The last case is the one that leaves W:, so it has to stay last; the others need the removed
  // directory to be current still.
  const struct {
    const char* Name;
    std::vector<std::pair<PcKey, uint8_t>> Keys;
    const char* Dir;
  } cases[] = {
      {"cancelled: the last directory read stays", {{PcKey::Esc, 0}}, "W:\\WORK"},
      {"the same drive again, then cancelled", {{PcKey::Enter, 0}, {PcKey::Esc, 0}}, "W:\\WORK"},
      {"a drive that does not exist", {{PcKey::Q, 0}, {PcKey::Semicolon, kShift}, {PcKey::Enter, 0}}, "W:\\WORK"},
      {"another drive", {{PcKey::C, 0}, {PcKey::Semicolon, kShift}, {PcKey::Enter, 0}}, "C:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    int64_t at = Con.Now() + 10;
    // The keys must be scripted before the command, because its dialog is modal and the command
    // returns only after it closes. Con.Key takes times on the console's clock, hence the start
    // from Now. Shift with the semicolon types the colon after the drive letter.
    for (const auto& k : c.Keys) Con.Key(at += 10, k.first, k.second);
    Command(cmDirectoryChanged);
    // All keys were used up, which shows that the dialog came back after a drive that could not be
    // read.
    EXPECT_TRUE(Con.ScriptDone());
    // For C: only the root part is compared, since the current directory there depends on where
    // the test runs.
    EXPECT_EQ(CurDirText.view().substr(0, 3), std::string_view(c.Dir).substr(0, 3));
    if (std::string_view(c.Dir).size() > 3) {
      EXPECT_EQ(CurDirText, c.Dir);
    }
  }
}

}  // namespace
}  // namespace qor
