// Running commands in the application: what the command processor gets
// for each mode and for a script, the documents, the statuses, the user
// screen a run leaves with its fresh line, the archivers' runs, and the
// lists of external viewers and editors.
#include "shell/running/running.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/seams.h"
#include "core/strings.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/runner.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "shell/host/startstate.h"
#include "shell/running/cmdmacros.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/windows/desktop.h"

namespace qor {
namespace {

using namespace std::literals;

// A view that keeps the program from quitting (an editor with changes).
class Keeper : public TView {
 public:
  Keeper() : TView(TRect()) {}
  bool Valid(uint32_t Command) override { return Command != cmQuit; }
};

class RunTest : public test::AppTest {
 protected:
  void SetUp() override {
    // What the tests change of the environment is put back afterwards.
    for (const char* name : kChanged) Saved_.push_back(os::Environment().Get(name));
    AppTest::SetUp();
    Dir = test::MakeTempDir("run");
    Args = Dir + "/args";
    os::Environment().Set("ARGREC_ARGS", Args);
    os::Environment().Unset("COMSPEC");
  }
  // What the recording program got, each argument followed by a zero
  // byte; "-" when it did not run.
  std::string Recorded() {
    std::string s = access(Args.c_str(), F_OK) == 0 ? test::ReadHostFile(Args) : "-";
    std::remove(Args.c_str());
    return s;
  }
  void UseRecorder() { os::Environment().Set("COMSPEC", QOR_ARGREC); }
  // Text typed from At ms from now on, a character every 10 ms; answers
  // when the next key may come.
  int64_t Type(int64_t At, std::string_view Text) {
    for (char c : Text) {
      os::KeyPacket k;
      k.Char = static_cast<uint8_t>(c);
      Con.Key(Con.Now() + At, k);
      At += 10;
    }
    return At;
  }
  // The rows of the saved user screen, without trailing blanks.
  std::vector<std::string> UserRows() {
    std::vector<std::string> rows;
    for (std::size_t at = 0; SavedScreenWidth && at + SavedScreenWidth <= SavedScreen.size(); at += SavedScreenWidth) {
      std::string r;
      for (std::size_t c = 0; c < SavedScreenWidth; ++c) r += static_cast<char>(SavedScreen[at + c] & 0xFF);
      rows.push_back(r.substr(0, r.find_last_not_of(' ') + 1));
    }
    return rows;
  }

  void TearDown() override {
    AppTest::TearDown();
    for (std::size_t i = 0; i < Saved_.size(); ++i) {
      if (Saved_[i]) os::Environment().Set(kChanged[i], *Saved_[i]);
      else os::Environment().Unset(kChanged[i]);
    }
  }

  std::string Dir, Args;

 private:
  static constexpr const char* kChanged[] = {"COMSPEC", "ARGREC_ARGS", "PATH", "DISPLAY", "WAYLAND_DISPLAY"};
  std::vector<std::optional<std::string>> Saved_;
};

TEST_F(RunTest, EachModeHandsItsLineToTheProcessor) {
  UseRecorder();
  for (int mode : {2, 3, 6, 7}) {
    EXPECT_TRUE(ExecuteCommand(mode, "make || echo 100% \x80")) << mode;
    EXPECT_EQ(Recorded(), "-c\0make || echo 100% \xd0\x90\0"s) << mode;
  }
  for (int mode : {-1, 8, 9}) {
    EXPECT_FALSE(ExecuteCommand(mode, "echo")) << mode;
    EXPECT_EQ(Recorded(), "-") << mode;
  }
  // The Run box: what the user accepts runs, nothing when cancelled; a
  // program under the panel's cursor is offered.
  Key(Type(10, "ls -l"), os::PcKey::Enter);
  EXPECT_TRUE(ExecuteCommand(5, ""));
  EXPECT_EQ(Recorded(), "-c\0ls -l\0"s);
  Key(Type(10, "ls"), os::PcKey::Esc);
  EXPECT_FALSE(ExecuteCommand(5, ""));
  EXPECT_EQ(Recorded(), "-");
  test::WriteHostFile(Dir + "/my prog", "");
  chmod((Dir + "/my prog").c_str(), 0755);
  test::MapDrive('D', Dir);
  ShellSeams.Panels.ActiveFileName = [] { return String("D:\\my prog"); };
  Key(10, os::PcKey::End);
  Key(Type(20, "-x"), os::PcKey::Enter);
  EXPECT_TRUE(ExecuteCommand(5, ""));
  EXPECT_EQ(Recorded(), "-c\0'./my prog' -x\0"s);
  // A script: the processor runs it, and it is gone afterwards.
  EXPECT_TRUE(RunCommand("echo 100%", "", true, true));
  const std::string got = Recorded();
  ASSERT_GT(got.size(), 1u);
  EXPECT_EQ(got.find('\0'), got.size() - 1);
  EXPECT_NE(access(got.c_str(), F_OK), 0);
  // "%" as it is.
  os::Environment().Unset("COMSPEC");
  test::MapDrive('D', Dir);
  LfnChDir("D:\\");
  EXPECT_TRUE(RunCommand("echo 100% > " + Dir + "/out", "", true, true));
  EXPECT_EQ(test::ReadHostFile(Dir + "/out"), "100%\n");
}

TEST_F(RunTest, TheApplicationRunsTheCommandsThatRunPrograms) {
  UseRecorder();
  String text = "echo hi";
  for (uint32_t command : {11011u, 11050u}) {
    EXPECT_EQ(Message(App, evCommand, command, &text), App) << command;
    EXPECT_EQ(Recorded(), "-c\0echo hi\0"s) << command;
  }
  // The command line's text stays for others while nothing ran.
  EXPECT_EQ(Message(App, evCommand, 10500, nullptr), nullptr);
  EXPECT_EQ(Recorded(), "-");
}

TEST_F(RunTest, AnswersWhetherTheProgramSucceeded) {
  struct Case {
    const char* Line;
    bool Ok;
    int32_t Code;
  } cases[] = {
      {"exit 0", true, 0},
      {"exit 3", false, 3},
      {"kill -TERM $$", false, 143},
      {"no-such-program-here", false, 127},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunCommand(c.Line, "", false, true), c.Ok) << c.Line;
    EXPECT_EQ(RunState.LastCode, c.Code) << c.Line;
  }
  UseRecorder();
  // Nothing runs for a blank line, nor when a view keeps the program.
  EXPECT_FALSE(RunCommand(" \t ", "x", false, true));
  Framework.Desktop->Insert(new Keeper);
  EXPECT_FALSE(RunCommand("echo", "", false, true));
  EXPECT_EQ(Recorded(), "-");
}

// A restart asked for ends the run instead of the command; one that a
// view refused is off, and the next command runs.
TEST_F(RunTest, APendingRestartTakesTheCommandsPlaceUnlessAViewRefusedIt) {
  UseRecorder();
  RestartRequested = 1;
  EXPECT_FALSE(RunCommand("echo", "", false, true));
  EXPECT_EQ(Recorded(), "-");
  EXPECT_TRUE(AppState.ForceIdleCommand);
  AppState.ForceIdleCommand = false;
  UserAbort = false;
  auto* keeper = new Keeper;
  Framework.Desktop->Insert(keeper);
  EXPECT_FALSE(RunCommand("echo", "", false, true));
  EXPECT_EQ(RestartRequested, 0);
  FreeObject(keeper);
  EXPECT_TRUE(RunCommand("echo", "", false, true));
  EXPECT_EQ(Recorded(), "-c\0echo\0"s);
  EXPECT_FALSE(AppState.ForceIdleCommand);
}

// Writes down the commands the views are offered after a run.
class AfterRunProbe : public TView {
 public:
  AfterRunProbe() : TView(TRect()) {}
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand) Seen.push_back(E.Message.Command);
  }
  std::vector<uint32_t> Seen;
};

TEST_F(RunTest, ARunIsLoggedAndItsTemporaryFilesGoAfterIt) {
  LogEnable |= 1;
  OpenLog();
  test::MapDrive('D', Dir);
  TempList0Name = "D:\\z.0";
  TempList1Name = "D:\\z.1";
  SwapFileName = "D:\\z.swp";
  TempBatName = "D:\\z0.bat";
  for (const char* name : {"z.0", "z.1", "z.swp", "z0.bat"}) test::WriteHostFile(Dir + "/" + name, "");
  auto* probe = new AfterRunProbe;
  App->Insert(probe);
  ASSERT_TRUE(RunCommand("true", "", false, true));
  EXPECT_EQ(test::HostDirNames(Dir), std::vector<std::string>{});
  EXPECT_EQ(probe->Seen, (std::vector<uint32_t>{3038, 61996}));
  std::string log;
  ASSERT_EQ(os::ResolveHostPath(LogFileName().view(), log), 0);
  // A line of class 1 (its marker '>'), the processor and its words.
  const std::string text = test::ReadHostFile(log);
  const std::size_t at = text.find("/bin/sh -c true\r\n");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text[text.rfind('\n', at) + 1], '>') << text;
  LogEnable &= ~1;
}

TEST_F(RunTest, TheUserScreenHoldsThePromptLineAndTheOutput) {
  String cur;
  LfnGetDir(0, cur);
  ASSERT_TRUE(RunCommand("printf 'hello\\033[31mred\\n'", "printf hello", false, true));
  const std::vector<std::string> rows = UserRows();
  const auto prompt = std::find(rows.begin(), rows.end(), cur.str() + ">printf hello");
  ASSERT_NE(prompt, rows.end());
  ASSERT_NE(prompt + 1, rows.end());
  EXPECT_EQ(prompt[1], "hellored");
  const std::size_t red = static_cast<std::size_t>(prompt + 1 - rows.begin()) * SavedScreenWidth + 5;
  EXPECT_EQ(SavedScreen[red] >> 8, 0x04);      // red on black
  EXPECT_EQ(SavedScreen[red - 1] >> 8, 0x07);  // the plain text before it
  // The application is back and hears of the run; a timed run reports
  // its time (the box of text 781 that command 3556 shows).
  EXPECT_TRUE(UserScreenSaved);
  PromptBraced = true;
  Run(50);
  ASSERT_TRUE(RunCommand("true", "", false, true));
  EXPECT_NE(RunStartTime, 0);
  static std::vector<std::string> boxes;
  boxes.clear();
  CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t Options) {
    boxes.emplace_back(Text);
    return DefaultBoxAnswer(Options);
  };
  Run(100);
  EXPECT_EQ(boxes, std::vector<std::string>{GetString(781).str()});
}

TEST_F(RunTest, AFreshLineKeepsTheLastOutputAboveTheShellsLines) {
  struct Case {
    int Row;             // where the cursor stands before
    uint32_t Options;    // Interface Setup Options bit 0x02: no status line
    uint32_t AdvOptions; // bit 0x80: no title line
    int MarkRow;         // where the marked line is afterwards
    int CursorRow;
  } cases[] = {
      {5, 0, 0, 5, 7},
      {23, 0, 0, 20, 24},
      {23, 0x02, 0, 21, 24},
      {23, 0x02, 0x80, 22, 24},
  };
  for (const Case& c : cases) {
    os::ForgetCapturedScreen();
    std::string setup;
    for (int i = 0; i < c.Row; ++i) setup += "\r\n";
    os::WriteUserScreen(setup + "mark");
    InterfaceSetup.Options = c.Options;
    InterfaceSetup.AdvOptions = c.AdvOptions;
    Executables = ".exe";
    PrepareConsole();
    const os::ScreenCapture s = os::CapturedScreen();
    EXPECT_EQ(s.CursorRow, c.CursorRow) << c.Row;
    EXPECT_EQ(s.Cells[static_cast<std::size_t>(c.MarkRow * s.Cols)] & 0xFF, 'm') << c.Row;
    EXPECT_TRUE(IsExecutableExt(".cmd"));
  }
}

TEST_F(RunTest, ADocumentGoesToTheDesktopsOpener) {
  test::WriteHostFile(Dir + "/doc.txt", "");
  test::WriteHostFile(Dir + "/prog", "#!/bin/sh\n");
  chmod((Dir + "/prog").c_str(), 0755);
  const std::string opened = Dir + "/opened";
  test::WriteHostFile(Dir + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$@\" > " + opened + "\n");
  chmod((Dir + "/xdg-open").c_str(), 0755);
  test::MapDrive('D', Dir);
  LfnChDir("D:\\");
  UseRecorder();
  os::Environment().Set("PATH", Dir);
  struct Case {
    const char* Line;
    bool Desktop;
    std::string Opened;  // what the opener got; "" when the line ran as typed
  } cases[] = {
      {"doc.txt", true, Dir + "/doc.txt"},
      {"\"doc.txt\"", true, Dir + "/doc.txt"},
      {"doc.txt", false, ""},      // no desktop
      {"doc.txt two", true, ""},   // words for it
      {"prog", true, ""},          // a program
      {"missing.txt", true, ""},
  };
  for (const Case& c : cases) {
    os::Environment().Unset("WAYLAND_DISPLAY");
    if (c.Desktop) os::Environment().Set("DISPLAY", ":9");
    else os::Environment().Unset("DISPLAY");
    std::remove(opened.c_str());
    EXPECT_TRUE(RunCommand(c.Line, "", false, true)) << c.Line;
    const bool wasOpened = access(opened.c_str(), F_OK) == 0;
    EXPECT_EQ(wasOpened ? test::ReadHostFile(opened) : "", c.Opened) << c.Line;
    EXPECT_EQ(Recorded(), c.Opened.empty() ? "-c\0"s + c.Line + "\0"s : "-") << c.Line;
  }
}

TEST_F(RunTest, ArchiversRunUnderTheProgramsScreen) {
  const std::string out = Dir + "/out";
  // Standard input is nothing; the status comes back.
  EXPECT_TRUE(RunArchiverCommand(0, "readlink /proc/self/fd/0 > " + out));
  EXPECT_EQ(test::ReadHostFile(out), "/dev/null\n");
  EXPECT_FALSE(RunArchiverCommand(0, "exit 2"));
  // Mode 1 returns while the archiver still waits.
  ASSERT_EQ(mkfifo((Dir + "/fifo").c_str(), 0600), 0);
  EXPECT_TRUE(RunArchiverCommand(1, "read x < " + Dir + "/fifo; echo \"got $x\" > " + out));
  const int fd = open((Dir + "/fifo").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "go\n", 3), 3);
  close(fd);
  EXPECT_TRUE(WaitArchiverCommand());
  EXPECT_EQ(test::ReadHostFile(out), "got go\n");
}

// Takes command 10511 from the desktop (as the panels take "cd"), and
// writes down what it got.
class OfferProbe : public TView {
 public:
  OfferProbe() : TView(TRect()) { Options |= ofPostProcess; }
  void HandleEvent(TEvent& E) override {
    if (E.What != evCommand || E.Message.Command != 10511) return;
    Offered.push_back(static_cast<String*>(E.Message.InfoPtr)->str());
    if (Takes) ClearEvent(E);
  }
  std::vector<std::string> Offered;
  bool Takes = true;
};

class CommandLineTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    UseRecorder();
    ASSERT_NE(CmdLine(), nullptr);
    Probe = new OfferProbe;
    Framework.Desktop->Insert(Probe);
    MiscSetup.ConfirmOptions &= ~0x40;
  }
  // The command line's latest history line.
  std::string LastCommand() { return CmdHistoryCount() ? GetCmdHistoryLine(CmdHistoryCount() - 1).str() : ""; }
  OfferProbe* Probe = nullptr;
};

TEST_F(CommandLineTest, TypedCommandsAreOfferedToThePanelsThenRunAsTyped) {
  struct Case {
    const char* Typed;
    uint16_t Options;  // Command Line Options
    bool Takes;        // a panel takes the command
    const char* Offered;
    const char* Runs;  // what the processor gets; "" nothing
  } cases[] = {
      {"cd x", 5, true, "cd x", ""},
      {"make || echo failed", 5, false, "make || echo failed", "make || echo failed"},
      {" cd x", 5, true, "", "cd x"},       // a leading DontHandleCmd: never offered
      {" cd x", 0x15, true, "cd x", ""},    // unless offered always
      {"   ", 5, true, "", ""},
  };
  for (const Case& c : cases) {
    CmdLineText = c.Typed;
    CommandLineSetup.Options = c.Options;
    Probe->Takes = c.Takes;
    Probe->Offered.clear();
    EXPECT_EQ(ExecCommandLine(), (*c.Offered && c.Takes) || *c.Runs) << c.Typed;
    EXPECT_EQ(Probe->Offered, *c.Offered ? std::vector<std::string>{c.Offered} : std::vector<std::string>{})
        << c.Typed;
    EXPECT_EQ(Recorded(), *c.Runs ? "-c\0"s + c.Runs + "\0"s : "-") << c.Typed;
    EXPECT_EQ(CmdLineText.empty(), *c.Offered || *c.Runs) << c.Typed;  // handed over
  }
  EXPECT_EQ(LastCommand(), " cd x");
  // "exit" that no panel takes quits.
  Probe->Takes = false;
  CmdLineText = "exit";
  EXPECT_TRUE(ExecCommandLine());
  EXPECT_EQ(Recorded(), "-");
  Run(100);
  EXPECT_EQ(App->EndState, 1u);
}

TEST_F(CommandLineTest, RunModesWrapTheCommandAndMacrosExpandWhenAskedFor) {
  Probe->Takes = false;
  CommandLineSetup.UserMode2 = "x ~ y ~";
  struct Case {
    int32_t Mode;
    const char* Runs;
  } cases[] = {
      {0, "ls"}, {1, "start -max command /c ls"}, {2, "x ls y ls"}, {3, "ls"},
  };
  for (const Case& c : cases) {
    CmdLine()->PromptStyle = c.Mode;
    CmdLineText = "ls";
    EXPECT_TRUE(ExecCommandLine()) << c.Mode;
    EXPECT_EQ(Recorded(), "-c\0"s + c.Runs + "\0"s) << c.Mode;
    EXPECT_EQ(CmdLine()->PromptStyle, 0) << c.Mode;  // the mode falls back
  }
  test::WriteHostFile(Dir + "/A B.TXT", "");
  test::MapDrive('D', Dir);
  ShellSeams.Panels.QueryCurrentFiles = [](TPanelFiles& F) {
    F.ActiveFile = "D:\\A B.TXT";
    return true;
  };
  CommandLineSetup.Options = 5 | 0x20;
  CmdLineText = "cat !.!";
  EXPECT_TRUE(ExecCommandLine());
  EXPECT_EQ(Probe->Offered.back(), "cat A B.TXT");
  EXPECT_EQ(Recorded(), "-c\0cat 'A B'.TXT\0"s);
  CommandLineSetup.Options = 5;
  CmdLineText = "cat !.!";
  EXPECT_TRUE(ExecCommandLine());
  EXPECT_EQ(Recorded(), "-c\0cat !.!\0"s);
}

TEST_F(CommandLineTest, EnterRunsAProgramByItsPathAndAnyOtherFileByItsAssociation) {
  Probe->Takes = false;
  test::WriteHostFile(Dir + "/my prog", "");
  chmod((Dir + "/my prog").c_str(), 0755);
  test::WriteHostFile(Dir + "/doc.txt", "");
  test::MapDrive('D', Dir);
  const std::string prog = "'" + Dir + "/my prog'";
  // Direct, and Enter with nothing typed: the program; shown on the line.
  const int32_t stored = CmdHistoryCount();
  EXPECT_TRUE(ExecuteCommand(1, "D:\\my prog"));
  EXPECT_EQ(Recorded(), "-c\0"s + prog + "\0"s);
  EXPECT_EQ(CmdHistoryCount(), stored);
  EXPECT_TRUE(ExecuteCommand(0, "D:\\my prog"));
  EXPECT_EQ(Recorded(), "-c\0"s + prog + "\0"s);
  EXPECT_EQ(LastCommand(), "D:\\my prog");
  EXPECT_TRUE(CmdLineText.empty());
  CmdLine()->PromptStyle = 1;
  EXPECT_TRUE(ExecFile("D:\\my prog", true));
  EXPECT_EQ(Recorded(), "-c\0start -max command /c "s + prog + "\0"s);
  // What is typed runs first.
  CmdLineText = "echo typed";
  EXPECT_TRUE(ExecFile("D:\\my prog", false));
  EXPECT_EQ(Recorded(), "-c\0echo typed\0"s);
  // A document, or Shift held: the association decides; without one
  // nothing runs.
  EXPECT_FALSE(ExecFile("D:\\doc.txt", true));
  ShiftState = kbLeftShift;
  EXPECT_FALSE(ExecFile("D:\\my prog", true));
  EXPECT_EQ(Recorded(), "-");
  ShiftState = 0;
  ShellSeams.Later.FindAssociation = [](std::string_view, std::string_view Ext, String& Script, String& A, String& P) {
    Script = "D:\\z0.bat";
    A = "D:\\z.0";
    P.clear();
    return Ext == "txt";
  };
  EXPECT_TRUE(ExecFile("D:\\doc.txt", false));
  EXPECT_EQ(Recorded(), "-c\0"s + QOR_ARGREC + " " + Dir + "/z0.bat " + Dir + "/z.0 -\0"s);
  EXPECT_EQ(LastCommand(), "D:\\z0.bat D:\\z.0 -");
}

// ---------------------------------------------------------------- the viewer and editor lists

class ListTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    std::string home(HomeDirPath().view());
    ASSERT_EQ(os::ResolveHostPath(home, HomeHost), 0);
    test::MapDrive('D', Dir);
    mkdir((Dir + "/sub").c_str(), 0755);
    LfnChDir("D:\\");
  }
  bool Run(std::string_view File, const char* List = "qor.vwr") {
    Name = File;
    return RunListedProgram(406, Name, List);
  }
  std::string HomeHost;
  String Name;
};

TEST_F(ListTest, TheFirstMatchingLineRunsWithTheFilesParts) {
  const std::string pwd = Dir + "/pwd";
  test::WriteHostFile(HomeHost + "/qor.vwr", std::string("; viewers\n"
                                                          "txt without a colon\n"
                                                          ".txt: echo never\n"
                                                          "  doc,txt: ") +
                                                 QOR_ARGREC + " !.! \"!\\!.!\" !!\r\n" +
                                                 "bin;dat: pwd > " + pwd + "; : !\n" +
                                                 "tmp: " + QOR_ARGREC + " !%F\n" +
                                                 "*: " + QOR_ARGREC + "\n");
  String before;
  LfnGetDir(0, before);
  EXPECT_TRUE(Run("D:\\A.TXT"));
  EXPECT_EQ(Recorded(), "A.TXT\0"s + Dir + "/A.TXT\0!\0"s);
  EXPECT_TRUE(ReturnDir.empty());
  // No "!": the full name is appended.
  EXPECT_TRUE(Run("D:\\sub\\NOEXT"));
  EXPECT_EQ(Recorded(), Dir + "/sub/NOEXT\0"s);
  // "!" without "!\": the program runs in the file's directory.
  EXPECT_TRUE(Run("D:\\sub\\X.DAT"));
  EXPECT_EQ(test::ReadHostFile(pwd), Dir + "/sub\n");
  EXPECT_EQ(ReturnDir.str(), before.str());
  // The temporary copy: the name is given up.
  EXPECT_FALSE(Run("D:\\T.TMP"));
  std::string swap;
  ASSERT_EQ(os::ResolveHostPath(SwapDirPath().view(), swap), 0);
  EXPECT_EQ(Recorded(), swap + "/T.TMP\0"s);
  EXPECT_TRUE(Name.empty());
  // No list, no match: nothing runs.
  EXPECT_FALSE(Run("D:\\A.TXT", "none.vwr"));
  test::WriteHostFile(HomeHost + "/qor.edt", "doc: true\n");
  EXPECT_FALSE(Run("D:\\A.TXT", "qor.edt"));
  EXPECT_EQ(Recorded(), "-");
}

TEST_F(ListTest, ALocalListCountsOnlyWhenTheUserMayTrustIt) {
  test::WriteHostFile(HomeHost + "/qor.vwr", std::string("*: ") + QOR_ARGREC + " home\n");
  test::WriteHostFile(Dir + "/qor.vwr", std::string("*: ") + QOR_ARGREC + " local\n");
  const std::string local = Dir + "/qor.vwr";
  struct Case {
    mode_t Mode;
    const char* Want;
  } cases[] = {{0644, "local"}, {0664, "home"}, {0646, "home"}};
  for (const Case& c : cases) {
    chmod(local.c_str(), c.Mode);
    EXPECT_TRUE(Run("D:\\A.TXT")) << c.Mode;
    EXPECT_EQ(Recorded(), c.Want + "\0"s + Dir + "/A.TXT\0"s) << c.Mode;
  }
  // A local list reached through a link is not the user's.
  chmod(local.c_str(), 0644);
  std::rename(local.c_str(), (Dir + "/sub/list").c_str());
  ASSERT_EQ(symlink((Dir + "/sub/list").c_str(), local.c_str()), 0);
  EXPECT_TRUE(Run("D:\\A.TXT"));
  EXPECT_EQ(Recorded(), "home\0"s + Dir + "/A.TXT\0"s);
  // A local list without a match leaves the home directory's to decide.
  std::remove(local.c_str());
  test::WriteHostFile(local, "doc: true\n");
  chmod(local.c_str(), 0644);
  EXPECT_TRUE(Run("D:\\A.TXT"));
  EXPECT_EQ(Recorded(), "home\0"s + Dir + "/A.TXT\0"s);
}

TEST_F(ListTest, EveryNameArrivesExactlyInTheListsForms) {
  test::WriteHostFile(HomeHost + "/qor.vwr", std::string("*: ") + QOR_ARGREC + " ! \"!.!\" '~!.!~' !:!\\!.!\n");
  for (const std::string name : {"a b", "$(touch pwned).x", "it's", "say \"hi\"", "-rf", "\xff\xfe.bin", "\xe4\xb8\xad"}) {
    test::WriteHostFile(Dir + "/" + name, "");
    std::string program;
    ASSERT_EQ(os::HostToProgramPath(Dir + "/" + name, program), 0);
    const std::size_t dot = name.rfind('.');
    const std::string base = name.substr(0, dot);
    const std::string word = name[0] == '-' ? "./" + name : name;
    EXPECT_TRUE(Run(program)) << name;
    EXPECT_EQ(Recorded(), (base[0] == '-' ? "./" + base : base) + "\0"s + word + "\0"s + word + "\0"s + Dir + "/" +
                              name + "\0"s)
        << name;
  }
  EXPECT_NE(access((Dir + "/pwned").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace qor
