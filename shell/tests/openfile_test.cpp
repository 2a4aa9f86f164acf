// Opening files by name: which viewer, list or editor each combination of
// mode, flag, settings and extension reaches (through recording stand-ins
// of the window factories), the open-again question, the new-file prefix
// and the short-name retry.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/seams.h"
#include "platform/args.h"
#include "shell/appinit.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "shell/tests/appkit.h"
#include "shell/windows/openfile.h"
#include "shell/windows/savedstate.h"
#include "testkit/testkit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
bool gListTakes = false;
// The answer of the fake windows to cmValid; false plays a window that could not open its file.
bool gValid = true;

// A window of a kind on a file; it answers the question for its file.
class FakeWindow : public TWindow {
 public:
  FakeWindow(std::string AKind, std::string_view AName)
      : TWindow(TRect(0, 0, 20, 5), "", wnNoNumber), Kind(std::move(AKind)), Name(AName) {
    Options |= ofNotStored;
  }
  // Only cmValid follows the switch. Other commands are accepted, so a fake window does not hold
  // up a close or a quit.
  bool Valid(uint32_t Command) override { return Command != cmValid || gValid; }
  // Broadcast 10102 carries a String with a file name. Clearing the event is the answer "shown
  // here", and the name must match exactly as it was given to the constructor. InfoPtr is read as
  // a String only after the command has been checked.
  void HandleEvent(TEvent& E) override {
    TWindow::HandleEvent(E);
    if (E.What == evBroadcast && E.Message.Command == 10102 &&
        static_cast<const String*>(E.Message.InfoPtr)->view() == Name)
      ClearEvent(E);
  }
  std::string Kind;
  std::string Name;
};

// Logs the kind and the name before the window exists, so a window that is made but then not
// inserted still shows in the log.
TView* Made(const char* Kind, std::string_view Name) {
  Calls().push_back(std::string(Kind) + " " + std::string(Name));
  return new FakeWindow(Kind, Name);
}
void Note(const std::string& S) { Calls().push_back(S); }

class OpenTest : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Calls().clear();
    gListTakes = false;
    gValid = true;
    auto& v = ShellSeams.Viewers;
    v.NewViewerWindow = [](std::string_view N) { return Made("viewer", N); };
    v.NewTableWindow = [](std::string_view N) { return Made("table", N); };
    v.NewHexViewerWindow = [](std::string_view N) { return Made("hex", N); };
    v.AddViewHistory = [](TView*) { Note("view-record"); };
    v.AddTableViewHistory = [](TView*) { Note("table-record"); };
    v.SetViewMode = [](TView*, uint8_t M) { Note("mode " + std::to_string(M)); };
    v.SetPosToShow = [](TView*, int32_t P) { Note("pos " + std::to_string(P)); };
    // The comma logs the call and then returns false: the mail viewer did not take the file, so
    // the routing goes on. That is why the .MSG and .PKT rows expect a viewer after "msg" or
    // "pkt".
    v.ViewFidoMessage = [](std::string_view) { return Note("msg"), false; };
    v.ViewFidoPacket = [](bool, std::string_view) { return Note("pkt"), false; };
    ShellSeams.Tools.NewSheetWindow = [](const TRect&, std::string_view N) { return Made("sheet", N); };
    // The title number tells the two uses of the list apart in the log: viewing asks with 406,
    // editing with 407.
    ShellSeams.Later.RunListedProgram = [](int32_t Title, String&, std::string_view) {
      Note("list" + std::to_string(Title));
      return gListTakes;
    };
    auto& e = ShellSeams.Editor;
    // Agrees by default, so EditFile gets as far as the editor; the edit test swaps in a refusal.
    e.AskOpenAgainEdit = [](std::string_view) { return true; };
    e.NewEditWindow = [](const TRect&, std::string_view N) { return Made("editor", N); };
    e.AddEditHistory = [](TView*) { Note("edit-record"); };
    e.SetPosToShow = [](TView*, int32_t P) { Note("pos " + std::to_string(P)); };
    Dir = test::MakeTempDir("open");
    // Names on D: resolve to the test's own host directory, where Touch makes the files.
    test::MapDrive('D', Dir);
    // The bits the tests switch on start cleared, so a route depends only on what the test itself
    // sets.
    ViewerDefaults.Options &= ~(0x10u | 0x80u | 0x100u);
    SystemSetup.Options &= ~0x03u;
    MiscSetup.ConfirmOpenNewWin = kOpenAgainAsk;
  }
  // The kinds of window the desktop holds, front first.
  std::string Inserted() {
    std::string s;
    // The cast passes over views of the desktop that are not fakes.
    Framework.Desktop->ForEach([&](TView* V) {
      if (auto* w = dynamic_cast<FakeWindow*>(V)) s += (s.empty() ? "" : ",") + w->Kind;
    });
    return s;
  }
  std::string Log() {
    std::string s;
    for (const std::string& c : Calls()) s += (s.empty() ? "" : "; ") + c;
    return s;
  }
  // Collects first and frees afterwards, because freeing a view takes it out of the desktop's list
  // while ForEach would still be walking it.
  void CloseAll() {
    std::vector<TView*> made;
    Framework.Desktop->ForEach([&](TView* V) {
      if (dynamic_cast<FakeWindow*>(V)) made.push_back(V);
    });
    for (TView* v : made) FreeObject(v);
  }
  void Touch(const std::string& Name) { std::ofstream(Dir + "/" + Name) << "x"; }
  std::string Dir;
};

// The routes of OpenFileByExtension (the names are on D: and exist).
TEST_F(OpenTest, TheExtensionTheListsAndTheSettingsChooseTheViewer) {
  // In Log, % stands for the full file name. Modes 255 and 217 set no display mode, while 0 does
  // and is logged. With 0x10 clear and Flag true, 0x02 puts the internal table or sheet before the
  // list. In the .DBF row where the list then takes the file, the table was made but Inserted
  // stays empty.
  const struct {
    uint8_t Mode;
    bool Flag;
    uint32_t ViewerOptions, SystemOptions;
    const char* Ext;
    bool ListTakes;
    const char* Log;
    const char* Inserted;
  } cases[] = {
      // A display mode forces the text viewer.
      {2, true, 0x10, 0, ".DBF", false, "viewer %; view-record; mode 2", "viewer"},
      {0, false, 0, 0, ".WKZ", false, "viewer %; view-record; mode 0", "viewer"},
      // The list decides first (0x10): internal when the flag equals 0x02.
      {255, false, 0x10, 0, ".DBF", false, "table %; table-record", "table"},
      {255, true, 0x10, 0x02, ".CSV", false, "table %; table-record", "table"},
      {255, true, 0x10, 0, ".DBF", false, "list406; viewer %; view-record", "viewer"},
      {255, false, 0x10, 0x02, ".DBF", false, "list406; viewer %; view-record", "viewer"},
      {255, true, 0x10, 0, ".DBF", true, "list406", ""},
      // Without 0x10 the flag says internal; the list comes after.
      {255, false, 0, 0, ".DBF", false, "viewer %; view-record", "viewer"},
      {217, false, 0, 0x02, ".WKZ", false, "viewer %; view-record", "viewer"},
      {255, true, 0, 0, ".DBF", false, "list406; table %; table-record", "table"},
      {255, true, 0, 0x02, ".DBF", false, "table %; table-record; list406", "table"},
      {255, true, 0, 0x02, ".DBF", true, "table %; table-record; list406", ""},
      {217, true, 0, 0x02, ".WKZ", false, "sheet %; list406", "sheet"},
      {255, true, 0, 0x02, ".TXT", false, "list406; viewer %; view-record", "viewer"},
      // The mail viewers with their bits; without them the file goes on.
      {255, true, 0x100, 0x02, ".MSG", false, "msg; viewer %; view-record", "viewer"},
      {255, true, 0, 0x02, ".MSG", false, "list406; viewer %; view-record", "viewer"},
      {255, true, 0x80, 0x02, ".OUT", false, "pkt; viewer %; view-record", "viewer"},
      {255, true, 0x90, 0, ".PKT", false, "list406; viewer %; view-record", "viewer"},
      {255, true, 0x90, 0x02, ".PKT", false, "pkt; viewer %; view-record", "viewer"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The row number keeps the names apart (F1.DBF, F2.WKZ), so each row opens a file of its own.
    const std::string file = "F" + std::to_string(++n) + c.Ext;
    Touch(file);
    const std::string full = "D:\\" + file;
    SCOPED_TRACE(std::to_string(n) + ": " + file);
    Calls().clear();
    // The mask 0x1B0 covers 0x10, 0x20, 0x80 and 0x100, so nothing carries over from the row
    // before: 0x90 sets 0x10 and 0x80 and leaves the other two clear. Bits outside the mask keep
    // their values.
    ViewerDefaults.Options = (ViewerDefaults.Options & ~0x1B0u) | c.ViewerOptions;
    SystemSetup.Options = (SystemSetup.Options & ~0x02u) | c.SystemOptions;
    gListTakes = c.ListTakes;
    OpenFileByExtension(c.Flag, full, c.Mode, 0);
    std::string expected = c.Log;
    // Ends because the name put in holds no % itself. Row 1 becomes "viewer D:\F1.DBF;
    // view-record; mode 2".
    for (std::size_t at; (at = expected.find('%')) != std::string::npos;) expected.replace(at, 1, full);
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(Inserted(), c.Inserted);
    CloseAll();
  }
}

TEST_F(OpenTest, ViewFileSetsTheModeAndThePosition) {
  Touch("A.TXT");
  ViewFile(false, "D:\\A.TXT", 3, 1234, 0);
  EXPECT_EQ(Log(), "viewer D:\\A.TXT; view-record; mode 3; pos 1234");
  Calls().clear();
  // Mode 71 and position 0 leave no entry: neither SetViewMode nor SetPosToShow is called. The
  // second window on the same file is expected too.
  ViewFile(false, "D:\\A.TXT", 71, 0, 0x1C0D);
  EXPECT_EQ(Log(), "viewer D:\\A.TXT; view-record");
  EXPECT_EQ(Inserted(), "viewer,viewer");
  // A window that cannot open its file is not inserted.
  gValid = false;
  // The count stays at the two windows from above.
  ViewFile(false, "D:\\A.TXT", 0, 0, 0);
  EXPECT_EQ(Inserted(), "viewer,viewer");
}

TEST_F(OpenTest, TheOpenAgainQuestionFollowsConfirmOpenNewWin) {
  Touch("SHOWN.TXT");
  // Inserted directly and not through Made, so it leaves no log entry. It stays for the whole test
  // and answers the broadcast for SHOWN.TXT.
  Framework.Desktop->Insert(new FakeWindow("shown", "D:\\SHOWN.TXT"));
  const struct {
    uint16_t Confirm;
    os::PcKey Answer;  // Enter: Yes, Esc: not
    bool Asked, Opened;
  } cases[] = {
      {kOpenAgainNever, os::PcKey::Enter, false, false},
      {kOpenAgainAlways, os::PcKey::Esc, false, true},
      {kOpenAgainAsk, os::PcKey::Esc, true, false},
      {kOpenAgainAsk, os::PcKey::Enter, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Confirm * 100 + static_cast<int>(c.Answer));
    MiscSetup.ConfirmOpenNewWin = c.Confirm;
    // Each setting is tried twice: on the question alone, then through OpenFileByExtension, which
    // has to act on the answer.
    for (bool byExtension : {false, true}) {
      AnswerBoxes(c.Answer);
      Calls().clear();
      // Both start with the value the code has to change: agreeing must clear UserAbort, refusing
      // must empty PendingTempName. Without this the checks below could pass on leftovers.
      UserAbort = true;
      PendingTempName = "C:\\TMP\\SHOWN.TXT";
      if (byExtension) {
        OpenFileByExtension(false, "D:\\SHOWN.TXT", 255, 0);
        EXPECT_EQ(Log(), c.Opened ? "viewer D:\\SHOWN.TXT; view-record" : "");
        EXPECT_EQ(PendingTempName.empty(), !c.Opened) << "a refused opening forgets the extraction";
      } else {
        EXPECT_EQ(AskOpenAgain("D:\\SHOWN.TXT"), c.Opened);
        if (c.Opened) {
          EXPECT_FALSE(UserAbort);
          EXPECT_EQ(NewWindowRect, Framework.Desktop->GetExtent());
        }
      }
      // An ASSERT, since BoxTexts[0] below would be out of range if the expected box never came
      // up.
      ASSERT_EQ(BoxTexts.size(), c.Asked ? 1u : 0u);
      if (c.Asked) {
        EXPECT_NE(BoxTexts[0].find("already open in another window"), std::string::npos) << BoxTexts[0];
      }
    }
  }
  // A file no window shows opens without a question.
  Calls().clear();
  Touch("OTHER.TXT");
  MiscSetup.ConfirmOpenNewWin = kOpenAgainNever;
  OpenHexViewer("D:\\OTHER.TXT");
  EXPECT_EQ(Log(), "hex D:\\OTHER.TXT");
  // The hex viewer's refusal keeps the extraction.
  PendingTempName = "C:\\TMP\\SHOWN.TXT";
  // The setting is still kOpenAgainNever, so the refusal comes from the window that shows the
  // file.
  EXPECT_FALSE(AskOpenAgainHex("D:\\SHOWN.TXT"));
  EXPECT_FALSE(PendingTempName.empty());
}

TEST_F(OpenTest, EditFileMakesAMissingFileNewAndTriesTheListAsTheFlagSays) {
  Touch("HERE.TXT");
  // Flag true asks the list first; it declines, so the editor follows. Position 0 is not passed
  // on.
  EditFile(true, "D:\\HERE.TXT", 0);
  EXPECT_EQ(Log(), "list407; editor D:\\HERE.TXT; edit-record");
  Calls().clear();
  // GONE.TXT does not exist, so the editor gets the name behind the ";new;" prefix. Flag false
  // leaves the list out, and position 77 is set after the history entry.
  EditFile(false, "D:\\GONE.TXT", 77);
  EXPECT_EQ(Log(), "editor ;new;D:\\GONE.TXT; edit-record; pos 77");
  EXPECT_EQ(Inserted(), "editor,editor");
  // The list takes it; the editor refuses a second window.
  Calls().clear();
  gListTakes = true;
  EditFile(true, "D:\\HERE.TXT", 0);
  EXPECT_EQ(Log(), "list407");
  ShellSeams.Editor.AskOpenAgainEdit = [](std::string_view) { return false; };
  Calls().clear();
  // The list would still take the file, but flag false does not ask it; the refusal then stops the
  // opening before the factory, so the log stays empty.
  EditFile(false, "D:\\HERE.TXT", 0);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Inserted(), "editor,editor");
}

TEST_F(OpenTest, AMissingNameIsRetriedShortOnlyOnAFatDrive) {
  // The base is cut to eight characters and the extension to three: LONGFILENAME.TEXT gives
  // LONGFILE.TEX. The directory part stays, and a name that already fits is unchanged.
  EXPECT_EQ(EightDotThreeName("D:\\DIR\\LONGFILENAME.TEXT"), "D:\\DIR\\LONGFILE.TEX");
  EXPECT_EQ(EightDotThreeName("LONGFILENAME"), "LONGFILE");
  EXPECT_EQ(EightDotThreeName("D:\\A.B"), "D:\\A.B");
  // Only the short name exists, so a retry would show up as LONGFILE.TEX in the log. The long name
  // there proves that none was made on this drive.
  Touch("LONGFILE.TEX");
  OpenFileByExtension(false, "D:\\LONGFILENAME.TEXT", 255, 0);
  EXPECT_EQ(Log(), "viewer D:\\LONGFILENAME.TEXT; view-record");
}

// The first start's arguments are host names: a directory goes to the
// panel, a file (a name outside code page 866 too) opens in an editor, a
// switch is skipped.
class DirectoryCatcher : public TWindow {
 public:
  DirectoryCatcher() : TWindow(TRect(0, 0, 10, 5), "", wnNoNumber) { Options |= ofNotStored; }
  // Stands in for the panel: command 10020 brings the directory as a String. The event is cleared
  // before the base class sees it, which marks it as handled.
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand && E.Message.Command == 10020) {
      Note("directory " + static_cast<const String*>(E.Message.InfoPtr)->str());
      ClearEvent(E);
    }
    TWindow::HandleEvent(E);
  }
};

TEST_F(OpenTest, TheArgumentsOfTheFirstStartAreOpened) {
  // These three UTF-8 bytes are the single character U+4E2D; in the program's form of the name it
  // appears as the byte FD followed by {4E2D}.
  Touch("\xE4\xB8\xAD.txt");
  ASSERT_EQ(mkdir((Dir + "/sub").c_str(), 0700), 0);
  // The directory is passed with a trailing slash, and the command is expected to carry it without
  // one, as D:\sub.
  const std::string file = Dir + "/\xE4\xB8\xAD.txt", sub = Dir + "/sub/", missing = Dir + "/new.txt";
  const char* argv[] = {"qor", "/QUIET", sub.c_str(), "-x", file.c_str(), missing.c_str()};
  os::SetProgramArgs(6, argv);
  // Must be on the desktop before the arguments are opened, or nothing would log the directory
  // command.
  Framework.Desktop->Insert(new DirectoryCatcher);
  SystemSetup.Options |= 0x01;  // the flag is set: no editor list
  OpenStartupArguments();
  // A name from the root that does not exist yet reads as a switch.
  EXPECT_EQ(Log(), "directory D:\\sub; editor D:\\\xFD{4E2D}.txt; edit-record");
}

}  // namespace
}  // namespace qor
