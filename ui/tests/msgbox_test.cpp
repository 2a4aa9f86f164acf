// Message boxes and input boxes on the stand-in application: the box's
// size and place from the raw text and the option word, its title, help
// context and buttons, the log line, the console without a desktop, and
// the input boxes' answers.
#include "ui/boxes/msgbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "core/history.h"
#include "core/progutil.h"
#include "core/strings.h"
#include "platform/clock.h"
#include "testkit/testkit.h"
#include "ui/controls/histories.h"
#include "ui/controls/inputline.h"
#include "ui/resources/resources.h"
#include "ui/tests/boxkit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::PcKey;

class MessageBoxes : public test::BoxTest {};

// The geometry and the help context of boxes on the 80 x 23 desktop; the
// fixture's texts are "T<n>", so the titles and buttons show their numbers.
TEST_F(MessageBoxes, SizeTitleHelpAndButtonsFollowTheTextAndTheOptionWord) {
  struct Case {
    const char* Name;
    std::string Text;
    uint32_t Options;
    TRect Bounds;
    uint16_t Help;
    std::string Title;
    std::vector<std::pair<std::string, uint32_t>> Buttons;
  };
  const std::string hundred(100, 'x');
  const Case cases[] = {
      {"ten characters, one button", "0123456789", 0x402, TRect(19, 8, 61, 15), 48005, "T503", {{"T77", cmOK}}},
      {"four buttons make it 52 wide",
       "0123456789",
       0x18A04,
       TRect(14, 8, 66, 15),
       48000,
       "T505",
       {{"T76", cmYes}, {"T78", cmNo}, {"T82", cmOK}, {"T83", cmCancel}}},
      {"a long line counts 70", hundred, 0x401, TRect(2, 8, 78, 15), 48004, "T502", {{"T77", cmOK}}},
      {"placeholders are measured as written", "%s", 0x401, TRect(19, 8, 61, 15), 48004, "T502", {{"T77", cmOK}}},
      {"two lines", "a\rb", 0xA03, TRect(19, 7, 61, 15), 48001, "T504", {{"T76", cmYes}, {"T78", cmNo}}},
      {"with Cancel", "a", 0x10A03, TRect(19, 8, 61, 15), 48002, "T504",
       {{"T76", cmYes}, {"T78", cmNo}, {"T83", cmCancel}}},
      {"the plain kind offers three buttons at most", "a", 0xA06, TRect(19, 8, 61, 15), 0, "T857", {{"T859", cmOK}}},
      {"the extra button", "a", 0x20400, TRect(19, 8, 61, 15), 48003, "T501", {{"T77", cmOK}, {"T1251", cmDefault}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const test::BoxShot& s = ShotOfNextRun({{PcKey::Esc}});
    const FmtArg name("a parameter much longer than the text it stands in");
    EXPECT_EQ(MessageBox(c.Text, std::span<const FmtArg>(&name, 1), c.Options), cmCancel);
    ASSERT_TRUE(s.Seen);
    EXPECT_EQ(s.Bounds, c.Bounds);
    EXPECT_EQ(s.HelpCtx, c.Help);
    EXPECT_EQ(s.Title, c.Title);
    EXPECT_EQ(s.Buttons, c.Buttons);
  }
  // Laid out in a rectangle, the plain kind is an ordinary box of its own.
  const test::BoxShot& s = ShotOfNextRun({{PcKey::Esc}});
  MessageBoxRect(TRect(10, 2, 50, 9), "a", {}, 0xA06);
  EXPECT_EQ(s.Bounds, TRect(10, 2, 50, 9));
  EXPECT_EQ(s.Title, "T507");
  EXPECT_EQ(s.HelpCtx, 0);
  EXPECT_EQ(s.Buttons, (std::vector<std::pair<std::string, uint32_t>>{{"T76", cmYes}, {"T78", cmNo}}));
}

// The text is formatted with the parameters; an error box takes the error
// palette; the first button has the focus, so Enter presses it, and the
// buttons are centred two columns apart.
TEST_F(MessageBoxes, TheTextIsFormattedAndEnterPressesTheFirstButton) {
  const test::BoxShot& s = ShotOfNextRun({{PcKey::Enter}});
  EXPECT_EQ(MessageBox("Cannot read %s.", {FmtArg("A:\\X")}, 0x18A01), cmYes);
  ASSERT_TRUE(s.Seen);
  EXPECT_EQ(s.Texts, std::vector<std::string>{"Cannot read A:\\X."});
  EXPECT_EQ(s.Palette, 1);
  EXPECT_EQ(s.Focused, "T76");
  // Four buttons of 10 and three gaps of 2 in 52 columns.
  EXPECT_EQ(s.ButtonColumns, (std::vector<int32_t>{3, 15, 27, 39}));
  // Right moves on to No.
  ShotOfNextRun({{PcKey::Tab}, {PcKey::Enter}});
  EXPECT_EQ(MessageBox("a", {}, kConfirmYesNo), cmNo);
}

// A box that does not fit the desktop takes the desktop's size from its
// edge, so that its buttons stay inside it and on the screen.
class SmallScreenBoxes : public test::BoxTest {
 protected:
  SmallScreenBoxes() : test::BoxTest(40, 15) {}
};

TEST_F(SmallScreenBoxes, ABoxLargerThanTheDesktopIsCutToIt) {
  struct Case {
    const char* Name;
    std::string Text;
    uint32_t Options;
    TRect Given;  // empty: MessageBox's own
    TRect Bounds;
  };
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "line\r";
  const Case cases[] = {
      {"76 wide on 40 columns", std::string(100, 'x'), 0x401, {}, TRect(0, 3, 40, 10)},
      {"twenty lines on 13 rows", twenty, 0x401, {}, TRect(0, 0, 40, 13)},
      {"four buttons on 40 columns", "a", 0x18A04, {}, TRect(0, 3, 40, 10)},
      {"a rectangle that fits stays", "a", 0xA03, TRect(5, 2, 35, 9), TRect(5, 2, 35, 9)},
      {"one that sticks out is moved in", "a", 0xA03, TRect(20, 9, 50, 16), TRect(10, 6, 40, 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const test::BoxShot& s = ShotOfNextRun({{PcKey::Esc}});
    if (c.Given.Empty()) MessageBox(c.Text, {}, c.Options);
    else MessageBoxRect(c.Given, c.Text, {}, c.Options);
    ASSERT_TRUE(s.Seen);
    EXPECT_EQ(s.Bounds, c.Bounds);
    for (std::size_t i = 0; i < s.ButtonColumns.size(); ++i) {
      EXPECT_GE(s.ButtonColumns[i], 1) << "button " << i;
      EXPECT_LE(s.ButtonEnds[i], s.Bounds.B.X - s.Bounds.A.X - 1) << "button " << i;
    }
  }
  // A wide input box too, its buttons moved in.
  const test::BoxShot& s = ShotOfNextRun({{PcKey::Esc}});
  String text("keep");
  EXPECT_EQ(InputBoxWide("Title", "~N~ame", text, 20, 0), cmCancel);
  EXPECT_EQ(s.Bounds, TRect(0, 3, 40, 10));
  EXPECT_EQ(s.ButtonColumns, (std::vector<int32_t>{5, 15, 25}));
}

// The log line: nothing while logging is off; the letter of the kind, the
// text without its centring characters and CR as blanks in the kind's
// class; the banner line for the about box.
TEST_F(MessageBoxes, TheLogLineFollowsTheKind) {
  const std::string log = test::SandboxDir() + "/qor/qor.log";
  struct Restore {
    std::string Log;
    ~Restore() {
      LogEnable = 0;
      LogOpen = false;
      std::remove(Log.c_str());
    }
  } restore{log};
  LogEnable = 0;
  ShotOfNextRun({{PcKey::Esc}});
  MessageBox("\x03Quiet", {}, kErrorOK);
  struct stat st {};
  EXPECT_NE(stat(log.c_str(), &st), 0);
  LogEnable = 1;
  OpenLog();
  ShotOfNextRun({{PcKey::Esc}});
  MessageBox("\x03Oops\rno %d", {FmtArg(3)}, kErrorOK);
  ShotOfNextRun({{PcKey::Esc}});
  MessageBox("Sure?", {}, kConfirmYesNo);
  ShotOfNextRun({{PcKey::Esc}});
  MessageBox("About", {}, 0x405);
  ShotOfNextRun({{PcKey::Esc}});
  MessageBox("In the application", {}, 0x482);
  const std::string text = test::ReadHostFile(log);
  // Marker, time, letter: class 2 is '!', 8 '?', 0x80 a blank.
  const std::string time = " \\d\\d:\\d\\d:\\d\\d  ";
  EXPECT_TRUE(std::regex_search(text, std::regex("\n!" + time + "E\\. Oops no 3\r\n"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\n\\?" + time + "C\\. Sure\\?\r\n"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\n " + time + "Qorvanellis's Dos Tessaroth"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\n " + time + " \\. In the application\r\n"))) << text;
  EXPECT_EQ(text.find("About"), std::string::npos);
}

TEST_F(MessageBoxes, TheWrappersShowTheirLanguageTextsAndNames) {
  const test::BoxShot& s = ShotOfNextRun({{PcKey::Esc}});
  ErrorBoxLng(455);
  EXPECT_EQ(s.Texts, std::vector<std::string>{"\x03T455"});
  EXPECT_EQ(s.Title, "T502");
  // Text 43 as the program's has it: the name is its parameter, cut to 50
  // characters, and a '%' in it formats nothing.
  CoreSeams.Ui.LangText = [](int32_t N) { return N == kNameBoxText ? String("\x03%s") : GetString(N); };
  const std::string longName = "C:\\%d" + std::string(80, 'd') + "\\name.txt";
  ShotOfNextRun({{PcKey::Esc}});
  EXPECT_EQ(MessageBoxName(longName, 0x400), cmCancel);
  EXPECT_EQ(s.Texts, std::vector<std::string>{"\x03" + CutMiddleAnsi(longName, 50)});
  EXPECT_EQ(s.Title, "T502");
  InstallResourceHooks();
  // Names are never formatted: a '%' stays.
  ShotOfNextRun({{PcKey::Esc}});
  ErrorBox2Names("C:\\100%s.tmp", "C:\\a%d", 5, 133);
  EXPECT_EQ(s.Texts, std::vector<std::string>{"T206T133\r\x03" "C:\\100%s.tmpT207\r\x03" "C:\\a%d\r\x03(Error: 5)"});
  EXPECT_EQ(FormatNameStr("<%s>", "abcdefghijklmnop", 10), "<" + CutMiddleAnsi("abcdefghijklmnop", 10) + ">");
  EXPECT_EQ(FormatNameStrUncut("<%s>", "abcdefghijklmnop"), "<abcdefghijklmnop>");
}

// The box runs in the application with bit 0x80 (or the one-shot flag),
// which is cleared after the run; the about flag is cleared as the box
// starts.
TEST_F(MessageBoxes, TheOneShotFlagsServeOneBox) {
  TGroup* owner = nullptr;
  WhileRunning([&] { owner = Framework.TopView ? Framework.TopView->Owner : nullptr; }, {{PcKey::Esc}});
  MessageBox("a", {}, kErrorOK | kBoxInApplication);
  EXPECT_EQ(owner, Framework.Application);
  EXPECT_FALSE(Framework.BoxInApplication);
  WhileRunning([&] { owner = Framework.TopView ? Framework.TopView->Owner : nullptr; }, {{PcKey::Esc}});
  MessageBox("a", {}, kErrorOK);
  EXPECT_EQ(owner, Framework.Desktop);
  BoxState.AboutBoxFlag = 1;
  BoxState.AboutText = "QOR";
  BoxState.AboutLines = {"first", "second"};
  const test::BoxShot& s = ShotOfNextRun({{PcKey::Esc}});
  LogoMessageBox("one", "two", {}, {}, 0x20405);
  EXPECT_EQ(BoxState.AboutBoxFlag, 0);
  // 36 + 6 + 27 columns, 7 + 4 rows.
  EXPECT_EQ(s.Bounds.B.X - s.Bounds.A.X, 69);
  EXPECT_EQ(s.Bounds.B.Y - s.Bounds.A.Y, 11);
  EXPECT_EQ(s.HelpCtx, 16553);
  // The picture, the line, the two texts, the list of lines.
  EXPECT_EQ(s.Texts, (std::vector<std::string>{"", "QOR", "one", "two", "first"}));
}

// Esc answers 11 and leaves S; Enter answers 10 with the edited text.
TEST_F(MessageBoxes, AnInputBoxAnswersWithTheEditedTextOrLeavesIt) {
  String s("old");
  const test::BoxShot& shot = ShotOfNextRun({{PcKey::N}, {PcKey::E}, {PcKey::W}, {PcKey::Esc}});
  EXPECT_EQ(InputBox("Title", "~N~ame", s, 20, 0), cmCancel);
  EXPECT_EQ(s, "old");
  EXPECT_EQ(shot.Bounds, TRect(10, 8, 70, 15));
  EXPECT_EQ(shot.HelpCtx, 48008);
  EXPECT_EQ(shot.Buttons, (std::vector<std::pair<std::string, uint32_t>>{{"T77", cmOK}, {"T83", cmCancel}, {"T84", cmHelp}}));
  EXPECT_EQ(shot.ButtonColumns, (std::vector<int32_t>{15, 25, 35}));
  ShotOfNextRun({{PcKey::N}, {PcKey::E}, {PcKey::W}, {PcKey::Enter}});
  EXPECT_EQ(InputBox("Title", "~N~ame", s, 20, 0), cmOK);
  EXPECT_EQ(s, "new");
  // The text is cut to the limit; the size and help context of InputBoxSize.
  s = "abcdefgh";
  ShotOfNextRun({{PcKey::Enter}});
  EXPECT_EQ(InputBoxSize("Title", "Name", s, 4, 0, 1234, 50), cmOK);
  EXPECT_EQ(s, "abcd");
  EXPECT_EQ(shot.Bounds, TRect(15, 8, 65, 15));
  EXPECT_EQ(shot.HelpCtx, 1234);
}

// A history number adds the history button beside a shorter line; the
// long input box edits a text longer than a short string holds.
TEST_F(MessageBoxes, InputBoxesWithAHistoryAndALongText) {
  InitHistoryStore();
  struct Done {
    ~Done() { DoneHistoryStore(); }
  } done;
  String s("abc");
  // Where the button and the line stand while the box runs (empty: not there).
  TRect button, line;
  WhileRunning(
      [&] {
        auto* d = dynamic_cast<TGroup*>(Framework.TopView);
        if (!d) return;
        if (TView* b = d->FirstThat([](TView* V) { return dynamic_cast<THistoryButton*>(V) != nullptr; }))
          button = b->GetBounds();
        if (TView* l = d->FirstThat([](TView* V) { return dynamic_cast<TInputLine*>(V) != nullptr; }))
          line = l->GetBounds();
      },
      {{PcKey::Enter}});
  EXPECT_EQ(InputBox("Title", "~N~ame", s, 20, 7), cmOK);
  EXPECT_EQ(button, TRect(54, 2, 57, 3));
  EXPECT_EQ(line, TRect(8, 2, 55, 3));
  // The accepted text went into the history.
  EXPECT_EQ(HistoryLineCount(7), 1);

  std::string text(300, 'x');
  const test::BoxShot& shot = ShotOfNextRun({{PcKey::End}, {PcKey::Y}, {PcKey::Esc}});
  EXPECT_EQ(InputBoxLong("Title", "~T~ext", text, 1000, 0), cmCancel);
  EXPECT_EQ(text, std::string(300, 'x'));
  EXPECT_EQ(shot.Bounds, TRect(10, 8, 70, 15));
  ShotOfNextRun({{PcKey::End}, {PcKey::Y}, {PcKey::Enter}});
  EXPECT_EQ(InputBoxLong("Title", "~T~ext", text, 1000, 0), cmOK);
  EXPECT_EQ(text, std::string(300, 'x') + "y");
}

// Without a desktop the text goes to standard output in UTF-8, each CR a
// line break, the other control characters dropped; no pause, since the
// output is no terminal. The language-text wrappers show nothing.
TEST_F(MessageBoxes, WithoutADesktopTheTextGoesToStandardOutput) {
  Framework.Desktop = nullptr;
  const int64_t before = Con.Now();
  testing::internal::CaptureStdout();
  MessageBox("\x03\x8F\xE0\xA8\xA2\xA5\xE2\r\x03%d files\x07", {FmtArg(3)}, kErrorOK);
  MessageBoxLng(455, {}, kErrorOK);
  ErrorBoxLng(455);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Messagebox(): \nПривет\n3 files\n");
  EXPECT_EQ(Con.Now(), before);
  String s("keep");
  Framework.Application = nullptr;
  EXPECT_EQ(InputBox("T", "L", s, 10, 0), cmCancel);
  Framework.Application = App;
  Framework.Desktop = Desk;
}

}  // namespace
}  // namespace qor
