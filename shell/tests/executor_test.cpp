// The application's command executor: every command of its table reaches
// its operation with its arguments and is cleared or not as its rule
// says; commands without their service are disabled and do nothing; the
// video modes, the language menu, the restart and the records of any size.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "shell/config/config.h"
#include "shell/executor.h"
#include "shell/gadgets/calendar.h"
#include "shell/host/startstate.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "ui/menus/menuboxes.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/screen/videomodes.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
void Call(std::string S) { Calls().push_back(std::move(S)); }

// A box answers its default button and is written down.
int32_t RecordBox(std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
  // The text is kept unformatted with its parameters in brackets, so a message with one argument
  // reads "box ...%s [argument]".
  std::string s = "box " + std::string(Text);
  for (const FmtArg& p : Params) s += " [" + std::string(p.text()) + "]";
  Call(s);
  return DefaultBoxAnswer(Options);
}

// Every service slot filled with a stand-in that writes its call down.
void FillServices() {
  TShellServices& s = ShellServices;
  s.Panels.NewPanelWindow = [](const TRect&, int32_t Drive) -> TView* {
    Call("panel " + std::to_string(Drive));
    return nullptr;
  };
  s.Panels.ExecDriveMenu = [](int32_t, int32_t) -> String {
    Call("drive menu");
    return "d:";
  };
  s.Panels.SelectDirFromTree = [](std::string_view Title) -> String {
    Call("tree " + std::string(Title));
    return "C:\\";
  };
  s.Panels.CountQuickDirs = [] { return 0; };
  s.Panels.QuickDirMenuItems = [](int32_t) -> TMenuItem* { return nullptr; };
  s.Panels.HighlightGroupsDialog = [] { Call("highlight groups"); };
  s.Panels.FileSizeFormatDialog = [] { Call("size format"); };
  s.Panels.NoOperation = [] { Call("no operation"); };
  s.Panels.TagCount = [] { return 2; };
  // The slots keep bare pointers to these buffers, so the buffers are static and stay valid after
  // this function returns.
  static uint8_t options[608], search[410];
  s.Panels.FindFileOptions = options;
  s.Panels.FindFileOptionsSize = sizeof options;
  s.Panels.FindFileSearch = search;
  s.Panels.FindFileSearchSize = sizeof search;
  s.Panels.FindFileSearchFlags = &search[400];
  s.Panels.NewScrollingTextView = [](const TRect&) -> TView* { return nullptr; };
  s.Panels.AskGenerateException = [] { Call("exception"); };
  s.Editor.OpenEditorWindow = [] { Call("editor"); };
  s.Editor.OpenClipboardWindow = [] { Call("clipboard window"); };
  s.Viewers.OpenHtmlViewer = [](std::string_view Name) { Call("html " + std::string(Name)); };
  ShellSeams.Viewers.NewTableWindow = [](std::string_view Name) -> TView* {
    Call("table " + std::string(Name));
    return nullptr;
  };
  s.Viewers.LoadConverterDialog = [](int32_t Index) -> TView* {
    Call("converter " + std::to_string(Index));
    return nullptr;
  };
  s.Help.HelpCommand = [](uint32_t C) { Call("help " + std::to_string(C)); };
  s.Help.OpenHypertextFile = [](std::string_view Name) -> TView* {
    Call("hypertext " + std::string(GetFileNameOnly(Name).view()));
    return nullptr;
  };
  s.Tools.OpenCalculator = [](bool Flag) { Call("calculator " + std::to_string(Flag)); };
  s.Tools.OpenPhoneBook = [] { Call("phone book"); };
  s.Tools.OpenScheduler = [] { Call("scheduler"); };
  s.Tools.OpenCalendar = [] { Call("calendar"); };
  s.Help.HelpCanBeWindow = [] { return true; };
  s.Help.NewHelpWindow = [](TStream* S, std::string_view Name, uint16_t, uint16_t Context) -> TView* {
    Call("help window " + std::string(GetFileNameOnly(Name).view()) + " " + std::to_string(Context));
    FreeObject(S);
    return nullptr;
  };
  s.Tools.NewWordDictWindow = []() -> TView* {
    Call("dictionary");
    return nullptr;
  };
  ShellSeams.Tools.NewSheetWindow = [](const TRect&, std::string_view Name) -> TView* {
    Call("sheet " + std::string(Name));
    return nullptr;
  };
  s.Games.CpuInfoDialog = [] { Call("cpu"); };
  s.Games.ProcessListDialog = [] { Call("processes"); };
  s.Games.OpenClock = [] { Call("clock"); };
  s.Games.ScreenshotDialog = [] { Call("screenshot"); };
  // The comma operator writes the call down and then answers null, which stands for no window
  // made.
  s.Games.OpenTetris = []() -> TView* { return Call("tetris"), nullptr; };
  s.Games.OpenPiton = []() -> TView* { return Call("piton"), nullptr; };
  s.Games.OpenSameGame = []() -> TView* { return Call("same game"), nullptr; };
  s.Games.Open2048 = []() -> TView* { return Call("2048"), nullptr; };
  s.Games.OpenCrux = []() -> TView* { return Call("crux"), nullptr; };
  s.Games.OpenBeast = []() -> TView* { return Call("beast"), nullptr; };
  s.Games.OpenSquares = []() -> TView* { return Call("squares"), nullptr; };
  s.Games.OpenMemoryGame = []() -> TView* { return Call("memory"), nullptr; };
  s.Games.OpenMaxit = []() -> TView* { return Call("maxit"), nullptr; };
  s.Games.OpenGomoku = []() -> TView* { return Call("gomoku"), nullptr; };
  s.Games.OpenPuzzle = [] { Call("puzzle"); };
  s.Games.OpenLife = [] { Call("life"); };
  s.Games.NewMinesWindow = []() -> TView* { return Call("mines"), nullptr; };
  s.Games.OpenPacMan = [](bool Modal) -> TView* { return Call("maze " + std::to_string(Modal)), nullptr; };
  ShellSeams.Archives.ArchiverMenu = [](int32_t Mode) { Call("archiver menu " + std::to_string(Mode)); };
  // A null list is written down as "all"; that is what command 3200 is expected to pass.
  ShellSeams.Archives.WriteArchiverIni = [](TArchiver* All) { Call(All ? "archiver ini" : "archiver ini, all"); };
  ShellSeams.Archives.ArchiverSetup = [] { Call("archiver setup"); };
  ShellSeams.Archives.RunPendingArcCommand = [](int32_t Mode) { Call("pending archive " + std::to_string(Mode)); };
  ShellSeams.Editor.OpenNotepad = [] { Call("notepad"); };
  ShellSeams.Panels.DoneTagList = [] { Call("tags done"); };
  ShellSeams.Panels.InitTagList = [] { Call("tags made"); };
  UiSeams.Tools.CharTableDialog = [] { Call("character table"); };
  UiSeams.Games.SaveScreenBmp = [](bool Flag) { Call("bitmap " + std::to_string(Flag)); };
  UiSeams.Games.KeyboardTestDialog = [] { Call("keyboard test"); };
  CoreSeams.Ui.ExecFileDialog = [](std::string_view Mask, std::string_view, std::string_view, uint32_t Options,
                                   uint8_t History) -> String {
    Call("file dialog " + std::string(Mask) + " " + std::to_string(Options) + " " + std::to_string(History));
    return "b.wkz";
  };
  CoreSeams.Ui.MessageBox = RecordBox;
}

class ExecutorTest : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Calls().clear();
    CoreSeams.Ui.MessageBox = RecordBox;
  }
  void TearDown() override {
    // Tests add, change and delete video modes in lists that outlive them, so the lists are built
    // anew for the next test.
    FreeVideoModeLists();
    BuildVideoModeList();
    AppTest::TearDown();
  }
  // The command as the application hands it on; true when it was cleared.
  bool Exec(uint32_t Command, void* Info = nullptr) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = Command;
    e.Message.InfoPtr = Info;
    App->ExecCommand(e);
    // Some commands answer through the pointer, so it is kept for the test to read, or to free
    // what it points to.
    Info_ = e.Message.InfoPtr;
    return e.What == evNothing;
  }
  // Text typed At ms from now, a key each 10 ms; answers the time after it.
  int64_t Type(int64_t At, std::string_view Text) {
    // The time returned is 10 ms after the last key: "abc" typed at 20 gives keys at 20, 30 and 40
    // and returns 50.
    for (char c : Text) {
      bool shifted = false;
      const os::PcKey k = os::KeyOfChar(static_cast<uint8_t>(c), shifted);
      Key(At, k, shifted ? os::kModShift : 0);
      At += 10;
    }
    return At;
  }
  static std::string T(int32_t N) { return GetString(N).str(); }
  void* Info_ = nullptr;
};

// The table: command, what the stand-ins are asked, cleared or not.
struct TDispatchCase {
  uint32_t Command;
  std::string Calls;
  bool Cleared;
};

TEST_F(ExecutorTest, EveryCommandReachesItsOperationAndIsClearedByItsRule) {
  FillServices();
  SystemSetup.Advanced |= 0x110;  // the games and the screen pictures
  String saved;
  // The directory is global to the process, so it is saved here and set back after the table has
  // run.
  LfnGetDir(0, saved);
  const std::string hypertext = T(194) + HomeDirPath().str() + "qor.tzr";
  const std::string noMenu = "box " + T(541) + "%s [" + HomeDirPath().str() + "qor.mnu]";
  // The rows run in order in one application and share its state: the small calendar opened by
  // 27000 is still there for the checks after the loop. A drive letter reaches the panel as a
  // number counted from A, so the menu's "d:" gives 4 and the tree's "C:\" gives 3.
  const TDispatchCase cases[] = {
      {119, "html a.txt", true},
      {236, "table a.txt", false},
      {237, "sheet a.txt", false},
      {3551, "panel 0", false},
      {3006, "drive menu|panel 4", false},
      {3007, "tree " + T(409) + "|panel 3", false},
      {177, "box " + T(23), false},
      {10009, "", false},  // no current view: nothing to fill
      {3050, "highlight groups", false},
      {17063, "tags done|tags made", true},
      {3559, "no operation", false},
      {62007, "size format", false},
      {3223, "", true},
      {24123, "", true},
      {3084, "bitmap 1", false},
      {3085, "bitmap 0", false},
      {235, "screenshot", false},
      {65398, "exception", false},
      {3073, "", true},
      {3022, "calculator 0", false},
      {17100, "calculator 1", false},
      {3030, "phone book", false},
      {3042, "character table", false},
      {3557, "scheduler", false},
      {17006, "dictionary", false},
      {10901, "sheet ", false},
      {17142, "converter 176", true},
      {3015, "editor", false},
      {3236, "notepad", false},
      {3555, "clipboard window", false},
      {11421, "help 11421", false},
      {11422, "help 11422", false},
      {11423, "help 11423", false},
      {11424, "help 11424", false},
      {11425, "help 11425", false},
      {11498, "hypertext qor.tzr|box " + hypertext, false},
      {3047, "archiver menu 0", false},
      {3200, "archiver ini, all", false},
      {3201, "archiver setup", false},
      {11033, "pending archive 0", false},
      {3039, "cpu", false},
      {11493, "processes", true},
      {17060, "clock", true},
      {17066, "keyboard test", true},
      {3043, "tetris", false},
      {3063, "piton", false},
      {3077, "same game", false},
      {3081, "2048", false},
      {11499, "crux", false},
      {11601, "puzzle", false},
      {17056, "beast", false},
      {17071, "squares", false},
      {17116, "memory", false},
      {17147, "maxit", false},
      {19031, "gomoku", true},
      {17119, "life", true},
      {17069, "mines", true},
      {62008, "maze 1", true},
      {3560, "", false},
      {3251, "", false},
      {24001, "", true},
      {24418, "", true},
      {9, "help window english.hlp 48049|box " + T(17), true},  // the stand-in makes no window
      {10500, "", false},  // nothing typed: nothing ran
      {17065, "calendar", false},
      {27000, "", false},  // the small calendar
      {3220, noMenu, true},  // no user menu anywhere
      {3026, noMenu, true},
  };
  String name = "a.txt";
  for (const TDispatchCase& c : cases) {
    Calls().clear();
    const bool cleared = Exec(c.Command, &name);
    std::string got;
    for (const std::string& s : Calls()) got += (got.empty() ? "" : "|") + s;
    EXPECT_EQ(got, c.Calls) << c.Command;
    EXPECT_EQ(cleared, c.Cleared) << c.Command;
    // With the slots filled, each command of the table must also count as available, or its menu
    // entry would be grey.
    EXPECT_TRUE(ExecutorCarriesOut(c.Command)) << c.Command;
    // These two commands hand back an object through the event's pointer and the caller owns it,
    // so the test frees it under its real type.
    if (c.Command == 24001) FreeObject(static_cast<TStringCollection*>(Info_));
    if (c.Command == 24418) FreeObject(static_cast<TMessageWindow*>(Info_));
  }
  LfnChDir(saved.view());
  // The calendars swap with the interface option: 27000 opened the small
  // one, 17065 closes it now.
  EXPECT_NE(CalendarWindow, nullptr);
  // With this bit set the two commands change places: 27000 now asks the calendar service, and
  // 17065 works on the small calendar and closes the open one.
  UiSettings.InterfaceOptions |= 0x20000000;
  Calls().clear();
  Exec(27000);
  EXPECT_EQ(Calls(), std::vector<std::string>{"calendar"});
  Exec(17065);
  EXPECT_EQ(CalendarWindow, nullptr);
  // The sheet named in the file dialog.
  Calls().clear();
  Key(Type(20, "b.wkz") + 10, os::PcKey::Enter);
  Exec(10905);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_TRUE(Calls()[0].ends_with("\\B.WKZ") || Calls()[0].ends_with("\\b.wkz")) << Calls()[0];
  // The tag list is made anew only while it holds entries.
  ShellServices.Panels.TagCount = [] { return 0; };
  Calls().clear();
  // The command is cleared even when there is no list to remake; only the two calls are left out.
  EXPECT_TRUE(Exec(17063));
  EXPECT_TRUE(Calls().empty());
  // The games wait for their setting, all but Life.
  SystemSetup.Advanced &= ~0x10;
  Calls().clear();
  // Both commands are cleared in the table above; with the setting off they are left uncleared as
  // well as not run.
  EXPECT_FALSE(Exec(17069));
  EXPECT_FALSE(Exec(62008));
  for (uint32_t game : {3043, 3063, 3077, 3081, 11499, 11601, 17056, 17071, 17116, 17147, 19031}) Exec(game);
  EXPECT_TRUE(Calls().empty());
  Exec(17119);
  EXPECT_EQ(Calls(), std::vector<std::string>{"life"});
}

// The openings by name hand on their modes, the viewer list's question
// (Flag), and the key the archive check gets; nothing opens without a
// name.
TEST_F(ExecutorTest, TheOpeningCommandsHandOnTheirModesAndKeys) {
  SystemSetup.Options &= ~0x03;   // the lists before the internal tools
  ViewerDefaults.Options &= ~0x10;
  ArchiveSetup.ArcOptions &= ~0x01;
  ArchiveSetup.ResOptions &= ~0x01;
  auto& v = ShellSeams.Viewers;
  v.NewViewerWindow = [](std::string_view Name) -> TView* {
    Call("viewer " + GetFileNameOnly(Name).str());
    return new TWindow(TRect(0, 0, 20, 5), "v", 0);
  };
  v.SetViewMode = [](TView*, uint8_t Mode) { Call("mode " + std::to_string(Mode)); };
  v.NewHexViewerWindow = [](std::string_view Name) -> TView* { return Call("hex " + GetFileNameOnly(Name).str()), nullptr; };
  ShellSeams.Editor.AskOpenAgainEdit = [](std::string_view) { return true; };
  ShellSeams.Editor.NewEditWindow = [](const TRect&, std::string_view Name) -> TView* {
    return Call("editor " + GetFileNameOnly(Name).str()), nullptr;
  };
  // The answer false means the file was not opened as a drive, so the command goes on to the
  // viewer: 260 gives "as drive 7181|viewer a.txt".
  ShellSeams.Archives.OpenFileAsDrive = [](uint32_t Key, uint8_t, std::string_view) {
    Call("as drive " + std::to_string(Key));
    return false;
  };
  // False means that no listed program ran, which sends 150 on to the viewer and 151 on to the
  // editor. 153 and 154 open the same windows without asking the list.
  ShellSeams.Later.RunListedProgram = [](int32_t Title, String&, std::string_view) {
    Call("list " + std::to_string(Title));
    return false;
  };
  const TDispatchCase cases[] = {
      {189, "viewer a.txt|mode 0", false},
      {190, "viewer a.txt|mode 1", false},
      {191, "viewer a.txt|mode 2", false},
      {192, "viewer a.txt|mode 3", false},
      {150, "list 406|viewer a.txt", false},
      {153, "viewer a.txt", false},
      {151, "list 407|editor a.txt", false},
      {154, "editor a.txt", false},
      {260, "as drive 7181|viewer a.txt", false},
      {261, "as drive 0|viewer a.txt", false},
      {254, "hex a.txt", true},
  };
  String name = "a.txt";
  for (const TDispatchCase& c : cases) {
    Calls().clear();
    EXPECT_EQ(Exec(c.Command, &name), c.Cleared) << c.Command;
    std::string got;
    for (const std::string& s : Calls()) got += (got.empty() ? "" : "|") + s;
    EXPECT_EQ(got, c.Calls) << c.Command;
    Calls().clear();
    // The same command without a name must make no call at all, neither to the list nor to the
    // archive check.
    Exec(c.Command);
    EXPECT_TRUE(Calls().empty()) << c.Command;
  }
}

TEST_F(ExecutorTest, HelpOpensOnTheActiveSetsHelpFileAtTheInfosContext) {
  FillServices();
  const std::string dir = test::MakeTempDir("help");
  test::WriteHostFile(dir + "/english.hlp", "help");
  test::MapDrive('Q', dir);
  os::Environment().Set("QORDLG", "Q:\\");
  static TView* made;
  made = nullptr;
  ShellServices.Help.NewHelpWindow = [](TStream* S, std::string_view Name, uint16_t Language, uint16_t Context) -> TView* {
    Call("help window " + std::string(GetFileNameOnly(Name).view()) + " " + std::to_string(Language) + " " +
         std::to_string(Context));
    FreeObject(S);
    return made = new TWindow(TRect(0, 0, 20, 5), "help", 0);
  };
  EXPECT_TRUE(Exec(cmHelp, reinterpret_cast<void*>(uintptr_t{77})));
  EXPECT_EQ(Calls(), std::vector<std::string>{"help window english.hlp 1 77"});
  EXPECT_TRUE(Framework.Desktop->ContainsView(made));
  // A view that shows its own help answers the broadcast first.
  class OwnHelp : public TView {
   public:
    // Without evBroadcast in its mask the view would not be offered the broadcast and could not
    // answer it.
    OwnHelp() : TView(TRect(0, 0, 1, 1)) { EventMask |= evBroadcast; }
    void HandleEvent(TEvent& E) override {
      if (E.What == evBroadcast && E.Message.Command == cmHelp) ClearEvent(E);
    }
  };
  Framework.Desktop->Insert(new OwnHelp);
  Calls().clear();
  // The broadcast was answered, so no window is asked for, and the command event itself stays
  // uncleared.
  EXPECT_FALSE(Exec(cmHelp));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ExecutorTest, TheStopwatchKeepsTheWholeClock) {
  // 250 days after the clock began, past what 32 bits of hundredths hold.
  Con.Clock().Advance(250LL * 24 * 60 * 60 * 1000);
  // 3560 starts the measurement and 3556 shows the time since. 250 days are 2,160,000,000
  // hundredths, above the signed 32-bit limit of 2,147,483,647, so a start time cut to that size
  // would spoil the difference.
  Exec(3560);
  // 1230 ms are one second and 23 hundredths, shown as 00:00:01.23.
  Con.Clock().Advance(1230);
  Calls().clear();
  Exec(3556);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_NE(Calls()[0].find(" [00:00:01.23]"), std::string::npos) << Calls()[0];
}

TEST_F(ExecutorTest, TheTableHoldsEveryCommandOnceAndNothingElseIsTouched) {
  const auto commands = ExecutorCommands();
  EXPECT_EQ(commands.size(), 163u);
  // A set drops duplicates, so equal sizes show that no command is listed twice. A command added
  // to the table changes both numbers.
  EXPECT_EQ(std::set<uint16_t>(commands.begin(), commands.end()).size(), 163u);
  for (uint32_t c : {2u, 3u, 199u, 3000u, 12345u, 40000u}) {
    test::ExecutedCommands().clear();
    // The address of Info_ serves as a marker. Exec stores the event's pointer in Info_
    // afterwards, so Info_ holds its own address only if the executor left the pointer alone.
    EXPECT_FALSE(Exec(c, &Info_)) << c;
    EXPECT_EQ(Info_, &Info_) << c;
    EXPECT_EQ(test::ExecutedCommands(), std::vector<uint32_t>{c});
  }
}

TEST_F(ExecutorTest, ACommandWithoutItsServiceIsDisabledAndDoesNothing) {
  // No slot is filled: the menus grey what waits for one.
  Run(50);
  // Each of these commands depends on a slot that is empty here. It must be reported as not
  // carried out, be disabled in the menus, and still do nothing when it is sent directly.
  for (uint32_t c : {3551u, 3022u, 3043u, 11421u, 3047u, 3039u, 3236u, 3042u}) {
    EXPECT_FALSE(ExecutorCarriesOut(c)) << c;
    EXPECT_FALSE(CommandEnabled(c)) << c;
    EXPECT_FALSE(Exec(c)) << c;
  }
  EXPECT_TRUE(Calls().empty());
  // These commands need no slot and stay enabled, so the missing services do not switch off the
  // whole table.
  for (uint32_t c : {3225u, 3003u, 10613u, 3255u, 12188u, 196u}) EXPECT_TRUE(CommandEnabled(c)) << c;
  // A service that comes later enables its commands as the menus are made.
  ShellServices.Tools.OpenCalculator = [](bool) {};
  // The slot is looked at when the question is asked, not once at the start, so a service
  // registered late is found.
  EXPECT_TRUE(ExecutorCarriesOut(3022));
}

TEST_F(ExecutorTest, QuitIsSwallowedWhileTheUserScreenIsShown) {
  // This option makes quitting ask first. While the user screen is shown the command is cleared
  // before the question, so no box is recorded.
  MiscSetup.ConfirmOptions |= 0x40;
  AppState.UserScreenShown = true;
  EXPECT_TRUE(Exec(cmQuit));
  EXPECT_TRUE(Calls().empty());
  AppState.UserScreenShown = false;
  // The recorded box answers its default, Yes, and the event is left uncleared for the application
  // to act on.
  EXPECT_FALSE(Exec(cmQuit));  // Yes: the application ends the run
  EXPECT_EQ(Calls(), std::vector<std::string>{"box " + T(267)});
}

TEST_F(ExecutorTest, TheClipboardCommandsRoundTrip) {
  String copied = "copied text";
  // The info pointer is untyped, so its real type has to match the command: 11027 and 11028 take a
  // String, 11049 a std::string.
  Exec(11027, &copied);
  String target = "old";
  Exec(11028, &target);
  EXPECT_EQ(target, "copied text");
  // 600 characters are more than a string with a one-byte length can hold, so a text cut at 255
  // would show in the comparison.
  std::string longText(600, 'q');
  Exec(11049, &longText);
  std::string first;
  ASSERT_TRUE(UiSeams.Panels.ClipboardFirstLine(first));
  EXPECT_EQ(first, longText);
  // An empty clipboard empties the target.
  UiSeams.Panels.ClipboardFirstLine = [](std::string&) { return false; };
  Exec(11028, &target);
  EXPECT_EQ(target, "");
}

// A view whose record is larger than any fixed buffer.
class BigRecordView : public TView {
 public:
  // The size is also above 65535, so a length kept in 16 bits would come out as 4464.
  static constexpr uint32_t kSize = 70000;
  // The view must be selectable, or Select could not make it the desktop's current view, which
  // command 10009 fills.
  BigRecordView() : TView(TRect(0, 0, 10, 1)) { Options |= ofSelectable; }
  uint32_t DataSize() override { return kSize; }
  void GetData(void* Rec) override { std::memcpy(Rec, Data.data(), kSize); }
  void SetData(const void* Rec) override { std::memcpy(Data.data(), Rec, kSize); }
  // The fill byte is neither zero nor part of the path used below, so cleared, written and
  // untouched bytes can be told apart.
  std::vector<uint8_t> Data = std::vector<uint8_t>(kSize, 0x5A);
};

TEST_F(ExecutorTest, RecordsOfAnySizeAreClearedAndFilled) {
  auto* group = new TWindow(TRect(0, 0, 20, 5), "big", 0);
  auto* view = new BigRecordView;
  group->Insert(view);
  Framework.Desktop->Insert(group);
  // 3222 clears the record of the view passed in the pointer; the view does not have to be the
  // current one.
  EXPECT_TRUE(Exec(3222, view));
  EXPECT_TRUE(std::all_of(view->Data.begin(), view->Data.end(), [](uint8_t B) { return B == 0; }));

  ShellServices.Panels.SelectDirFromTree = [](std::string_view) -> String { return "D:\\WORK"; };
  auto* current = new BigRecordView;
  Framework.Desktop->Insert(current);
  current->Select();
  ASSERT_EQ(Framework.Desktop->Current, current);
  Exec(10009);
  // The path is stored with its length in front: a byte 7, then the seven characters of D:\WORK,
  // eight bytes in all. The last byte of the record still has its old value, so the rest is
  // carried through the round trip and not zeroed.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(current->Data.data()), 8), "\x07" "D:\\WORK");
  EXPECT_EQ(current->Data.back(), 0x5A);
}

TEST_F(ExecutorTest, RestartAsksTheViewsAndIsNotLeftArmedWhenOneRefuses) {
  class Refuser : public TView {
   public:
    Refuser() : TView(TRect(0, 0, 1, 1)) {}
    // Only cmQuit is refused, so the test shows that a restart asks the views whether the program
    // may quit.
    bool Valid(uint32_t Command) override { return Command != cmQuit; }
  };
  Exec(cmRestart);
  EXPECT_EQ(RestartRequested, 1);
  EXPECT_TRUE(AppState.ForceIdleCommand);
  // Both marks are taken back by hand; otherwise the second half could not tell a refused restart
  // from the first one still armed.
  RestartRequested = 0;
  AppState.ForceIdleCommand = false;
  Framework.Desktop->Insert(new Refuser);
  Exec(cmRestart);
  EXPECT_EQ(RestartRequested, 0);
  EXPECT_FALSE(AppState.ForceIdleCommand);
}

// ---------------------------------------------------------------- video modes

TEST_F(ExecutorTest, APreferredModeSwitchesToItAndBackTo80x25) {
  // The blanks around the size are there on purpose: the mode must still be found, and Mode1Text
  // below holds the trimmed "94x30".
  SystemSetup.Mode1 = " 94x30 ";
  Exec(3024);
  EXPECT_EQ(Con.Cols(), 94);
  EXPECT_EQ(Con.Rows(), 30);
  // The same command toggles: in the preferred mode it goes back to mode 3 with 80 columns, and
  // the next call returns to 94.
  Exec(3024);
  EXPECT_EQ(ScreenMode, 3);
  EXPECT_EQ(Con.Cols(), 80);
  Exec(3024);
  EXPECT_EQ(Con.Cols(), 94);
  EXPECT_EQ(ExecutorState.Mode1Text, "94x30");
  SystemSetup.Mode2 = "77x7";
  // No mode has this size, so the box names it and the screen keeps its 94 columns.
  Exec(3025);
  EXPECT_EQ(Calls(), std::vector<std::string>{"box " + T(30) + " [77x7]"});
  EXPECT_EQ(Con.Cols(), 94);
}

TEST_F(ExecutorTest, TheModeListAddsEditsAndReportsWhatItCannotTake) {
  // The identifier is read before the dialog runs, because adding the mode uses it up.
  const uint16_t freeId = FirstFreeVideoModeId();
  int64_t t = 20;
  Key(t, os::PcKey::Insert, os::kModCtrl);
  // The typing starts 20 ms after Ctrl+Insert, to let the input line open. Here the keys run from
  // 40 to 90 ms, Enter follows at 110 and the next Ctrl+Insert at 140.
  t = Type(t + 20, "100x37");
  Key(t + 10, os::PcKey::Enter);
  Key(t += 40, os::PcKey::Insert, os::kModCtrl);
  t = Type(t + 20, "abc");
  Key(t + 10, os::PcKey::Enter);
  Key(t += 40, os::PcKey::Insert, os::kModCtrl);
  t = Type(t + 20, "80x25");
  Key(t + 10, os::PcKey::Enter);
  Key(t + 40, os::PcKey::Esc);
  Exec(10613);
  const TVideoModeRec* added = FindVideoModeBySize(100, 37);
  ASSERT_TRUE(added);
  EXPECT_EQ(uint16_t{added->Id}, freeId);
  // Text 31 reports an entry that cannot be read as a size, text 32 a size that is already in the
  // list. Neither stops the dialog, which goes on to the next key.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"box " + T(31) + " [abc]", "box " + T(32) + " [80x25]"}));

}

TEST_F(ExecutorTest, AModeEditedToAnotherSizeTakesTheIdentifierOfThatSize) {
  // The last mode (94 x 34) becomes 100 x 37: (100 + 37) * 256 + 255.
  int64_t t = 20;
  Key(t, os::PcKey::End);
  Key(t + 10, os::PcKey::F4);
  t = Type(t + 40, "100x37");
  Key(t + 10, os::PcKey::Enter);
  Key(t + 40, os::PcKey::Esc);
  Exec(10613);
  // The edited mode does not stay behind under its former identifier 0x7FF.
  EXPECT_FALSE(FindVideoMode(0x7FF));
  const TVideoModeRec* edited = FindVideoModeBySize(100, 37);
  ASSERT_TRUE(edited);
  // 100 + 37 is 137, or 0x89, which forms the high byte; the low byte is 255, or 0xFF.
  EXPECT_EQ(uint16_t{edited->Id}, 0x89FF);
}

TEST_F(ExecutorTest, ApplyingTheModeListTakesTheMarksAndTheDeletions) {
  // 80x25, 80x30, 80x34, 80x43, ...: the second gets "1", the third "2",
  // the fourth "-", the fifth is disabled.
  int64_t t = 20;
  Key(t, os::PcKey::Down);
  Key(t += 10, os::PcKey::D1, os::kModCtrl);
  Key(t += 10, os::PcKey::Down);
  Key(t += 10, os::PcKey::D2, os::kModCtrl);
  Key(t += 10, os::PcKey::Down);
  Key(t += 10, os::PcKey::Delete, os::kModCtrl);  // marks and moves on
  // The key before has already moved on to the fifth mode, so no Down is needed here. Plain Delete
  // takes that mode out of the cycle, while Ctrl+Delete marks one for removal.
  Key(t += 10, os::PcKey::Delete);
  Key(t += 10, os::PcKey::F2);
  std::vector<std::string> shown;
  // The watcher runs again and again while the dialog is open, so it notes the first menu box it
  // sees on top and then adds nothing more.
  Watch([&] {
    auto* box = dynamic_cast<TMenuBox*>(Framework.TopView);
    if (!box || !shown.empty()) return;
    for (TMenuItem* p = box->Menu->Items; p; p = p->Next) shown.push_back(PStrValue(p->Name).str());
  });
  Key(t += 40, os::PcKey::Esc);
  // A different first mode is set beforehand, so "80 x 30" below can come only from the mark.
  SystemSetup.Mode1 = "94x34";
  ConfigChanged = 0;
  Exec(10613);
  EXPECT_EQ(SystemSetup.Mode1, "80 x 30");
  EXPECT_EQ(SystemSetup.Mode2, "80 x 34");
  EXPECT_EQ(ExecutorState.Mode1Text, "80 x 30");
  EXPECT_EQ(ConfigChanged, 1);
  // The two kinds of deletion end differently: 80 x 43 has left the list, while 80 x 50 can still
  // be found but has InCycle at 0.
  EXPECT_FALSE(FindVideoModeBySize(80, 43));
  const TVideoModeRec* off = FindVideoModeBySize(80, 50);
  ASSERT_TRUE(off);
  EXPECT_EQ(uint8_t{off->InCycle}, 0);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], "~1~  80 x 25  ");
}

// ---------------------------------------------------------------- language

class LanguageTest : public ExecutorTest {
 protected:
  void SetUp() override {
    ExecutorTest::SetUp();
    Host = test::MakeTempDir("lang");
    test::MapDrive('L', Host);
    for (std::string n : {"english", "lacking"}) AddLanguage(n);
    // Two digits keep the names in numerical order when sorted as text, which the checks by
    // position rely on.
    for (int i = 1; i <= 36; ++i) AddLanguage("lang" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    // One of its four files is taken away, so this language must not be offered.
    std::remove((Host + "/lacking.hnt").c_str());
    os::Environment().Set("QORDLG", "L:\\");
    LfnGetDir(0, SavedDir);
    LfnChDir("L:\\");
  }
  void TearDown() override {
    // The current directory leaves drive L before the base class takes the test's surroundings
    // down.
    LfnChDir(SavedDir.view());
    ExecutorTest::TearDown();
  }
  void AddLanguage(const std::string& N) {
    for (const char* ext : {".lng", ".dlg", ".hnt", ".hlp"}) test::WriteHostFile(Host + "/" + N + ext, "x");
  }
  // The menu's items and its default as it opens, and the key that leaves
  // it.
  std::vector<std::string> ShownAndLeave(int64_t LeaveAt, os::PcKey Key, uint8_t Mods = 0) {
    Shown.clear();
    // The watcher is installed once per test and stays; a second one would write into the same
    // list. Emptying Shown makes the first one record the next menu.
    if (!Watching) {
      Watching = true;
      Watch([this] {
        auto* box = dynamic_cast<TMenuBox*>(Framework.TopView);
        if (!box || !Shown.empty()) return;
        for (TMenuItem* p = box->Menu->Items; p; p = p->Next) Shown.push_back(PStrValue(p->Name).str());
        Shown.push_back("default " + PStrValue(box->Menu->Default->Name).str());
      });
    }
    // The parameter Key hides the fixture's method of that name, so the call has to go through
    // this.
    this->Key(LeaveAt, Key, Mods);
    EXPECT_TRUE(Exec(3255));
    return Shown;
  }
  std::vector<std::string> Shown;
  bool Watching = false;
  std::string Host;
  String SavedDir;
};

TEST_F(LanguageTest, OffersTheLanguagesWhoseFilesAreThereWithTheirHotKeys) {
  UiSettings.InterfaceOptions &= ~0x4000000u;  // the names as made, no letters given out
  const std::vector<std::string> shown = ShownAndLeave(50, os::PcKey::Esc);
  // One and 36 languages make 37 items, and the default adds a line; a 39th would mean that the
  // incomplete language was offered.
  ASSERT_EQ(shown.size(), 38u);  // english and 36 more, and the default
  EXPECT_EQ(shown[0], "~1~ ENGLISH");
  // The keys run from 1 to 9 and then from A to Z, 35 in all. The tenth item gets A, the 35th gets
  // Z, and the last two have a blank.
  EXPECT_EQ(shown[9], "~A~ LANG09");
  EXPECT_EQ(shown[34], "~Z~ LANG34");
  EXPECT_EQ(shown[35], "~ ~ LANG35");
  EXPECT_EQ(shown[36], "~ ~ LANG36");
  EXPECT_EQ(shown.back(), "default ~1~ ENGLISH");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "LACKING"), 0);
  EXPECT_EQ(RestartRequested, 0);
}

TEST_F(LanguageTest, ThePresentOneChangesNothingAnotherOneRestartsInIt) {
  const TConfigSet before = ConfigSets[0];
  // Enter takes the default, which is the present language, so neither the settings nor the
  // restart mark may change. The byte comparison covers the whole set.
  ShownAndLeave(50, os::PcKey::Enter);
  EXPECT_EQ(ConfigChanged, 0);
  EXPECT_EQ(RestartRequested, 0);
  EXPECT_EQ(std::memcmp(&before, &ConfigSets[0], sizeof before), 0);

  // With the help files in a directory of their own only LANG02 has all
  // four where they are loaded from.
  ConfigSets[0].Help = "help\\russian.hlp";
  mkdir((Host + "/help").c_str(), 0700);
  test::WriteHostFile(Host + "/help/lang02.hlp", "x");
  // ENGLISH is still offered although the help directory has no file for it, since it is the
  // language in use. The hot keys go by place in the menu, so LANG02 now has 2.
  const std::vector<std::string> shown = ShownAndLeave(50, os::PcKey::D2);
  EXPECT_EQ(shown, (std::vector<std::string>{"~1~ ENGLISH", "~2~ LANG02", "default ~1~ ENGLISH"}));
  EXPECT_EQ(ResourceState.LanguageName, "LANG02");
  EXPECT_EQ(Language, 0);
  EXPECT_EQ(ConfigSets[0].Dialogs, "LANG02.dlg");
  EXPECT_EQ(ConfigSets[0].Language, "LANG02.lng");
  // Only the file name is replaced; the directory in front of it stays. Settings that do not
  // belong to the language, such as Viewers, and the second set are left as they were.
  EXPECT_EQ(ConfigSets[0].Help, "help\\LANG02.hlp");
  EXPECT_EQ(ConfigSets[0].Hints, "LANG02.hnt");
  EXPECT_EQ(ConfigSets[0].Viewers, before.Viewers);
  EXPECT_EQ(ConfigSets[1].Dialogs, "english.dlg");
  EXPECT_EQ(ConfigChanged, 1);
  EXPECT_EQ(RestartRequested, 1);
}

}  // namespace
}  // namespace qor
