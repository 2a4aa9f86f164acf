// The main body run whole in the test process on the headless console: its
// passes, switches, directories and configuration. The application's idle
// work calls the tests' hook (the scheduler's tick), which drives the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/memory.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/seams.h"
#include "platform/args.h"
#include "platform/console_headless.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "shell/app/app.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "shell/config/configfile.h"
#include "shell/host/startstate.h"
#include "shell/startup.h"
#include "shell/tests/appkit.h"
#include "shell/tests/configkit.h"
#include "testkit/testkit.h"
#include "ui/boxes/msgbox.h"
#include "ui/menus/menuboxes.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

std::size_t Count(const std::string& S, const std::string& Part) {
  std::size_t n = 0;
  for (std::size_t p = S.find(Part); p != std::string::npos; p = S.find(Part, p + 1)) ++n;
  return n;
}

// The test's hook in every idle pass of the running application.
std::function<void()>& Tick() {
  static std::function<void()> tick;
  return tick;
}

class MainBodyTest : public test::ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    Temp = test::MakeTempDir("temp");
    os::Environment().Set("QOR", HomeHost);
    os::Environment().Set("TEMP", Temp);
    os::Environment().Set("QORDLG", QOR_RES_FILES);
    for (const char* v : {"QORLNG", "QORIDLE", "QORSWP", "QORCLP", "QORDSK"}) os::Environment().Unset(v);
    Con.Install();
    Con.Clock().SetNow({2024, 3, 5, 2, 12, 34, 56, 0});
    test::RecordLeftCommands();
    Tick() = nullptr;
    // Not while the about box of a first start is up: it goes first.
    ShellSeams.Tools.SchedulerTick = [] {
      const bool about = Framework.TopView && Framework.TopView->HelpCtx == hcAboutBox;
      if (Tick() && !about) Tick()();
    };
  }
  void TearDown() override {
    Tick() = nullptr;
    LfnChDir(StartCurDir.view());
    ConfigTest::TearDown();
  }

  // The main body with Args; the run ends with Alt+X (and Enter for the
  // question) after EndAfterMs of the virtual clock unless the hook ends it
  // first.
  int Run(std::vector<std::string> Args, int64_t EndAfterMs = 100) {
    Args.insert(Args.begin(), "qor");
    os::SetProgramArgs(Args);
    // The about box of a first start is closed at once.
    AboutBoxes = 0;
    Con.OnWait = [this] {
      const TView* top = Framework.TopView;
      if (!top || top->HelpCtx != hcAboutBox || top == AnsweredAbout_) return;
      AnsweredAbout_ = top;
      ++AboutBoxes;
      Con.Key(Con.Now() + 1, os::PcKey::Esc);
    };
    Con.Key(Con.Now() + EndAfterMs, os::PcKey::X, os::kModAlt);
    Con.Key(Con.Now() + EndAfterMs + 20, os::PcKey::Enter);
    testing::internal::CaptureStdout();
    int code = -1;
    try {
      code = MainBody(false);
    } catch (...) {
      Out = testing::internal::GetCapturedStdout();
      throw;
    }
    Out = testing::internal::GetCapturedStdout();
    os::SetProgramArgs(std::vector<std::string>{});
    return code;
  }
  static void Send(uint32_t Command) { Message(Application(), evCommand, Command, nullptr); }
  bool HomeHas(const std::string& Name) {
    struct stat st {};
    return stat((HomeHost + "/" + Name).c_str(), &st) == 0;
  }
  // A whole qor.ini of the defaults with one line changed.
  void WriteDefaultIni(const std::string& From, const std::string& To) {
    WriteConfig();
    IniFlush();
    IniClose();
    std::string ini = test::ReadHostFile(HomeHost + "/qor.ini");
    ini.replace(ini.find(From), From.size(), To);
    WriteIni(ini);
  }

  os::HeadlessConsole Con;
  std::string Temp;
  std::string Out;
  int AboutBoxes = 0;

 private:
  const TView* AnsweredAbout_ = nullptr;
};

TEST_F(MainBodyTest, AFirstStartWritesTheConfigurationAndAsksForTheAboutBox) {
  EXPECT_EQ(Run({}), 0);
  EXPECT_NE(test::ReadHostFile(HomeHost + "/qor.ini").find("[System Setup]"), std::string::npos);
  // The first-start broadcast nobody answered, the about box, the first pass.
  EXPECT_EQ(test::ExecutedCommands(), (std::vector<uint32_t>{3551, 17109}));
  EXPECT_EQ(AboutBoxes, 1);
  EXPECT_EQ(Count(Out, "Qorvanellis's Dos Tessaroth v3.00.0010v/OS/2. \n"), 1u);
  // The next start of a program finds the configuration.
  ResetStartupState();
  test::ExecutedCommands().clear();
  EXPECT_EQ(Run({"/QUIET"}), 0);
  EXPECT_EQ(test::ExecutedCommands(), (std::vector<uint32_t>{3551, 17109}));
  EXPECT_EQ(AboutBoxes, 0);
}

TEST_F(MainBodyTest, TooLittleMemoryEndsBeforeAnythingIsWritten) {
  SetMemoryBudget(100000);
  EXPECT_EQ(Run({}), 203);
  EXPECT_EQ(Out,
            "Not enough memory available for Qorvanellis's Dos Tessaroth .\n"
            "Please check if at least 400kb memory is available...\n");
  EXPECT_EQ(test::HostDirNames(HomeHost), std::vector<std::string>{});
}

TEST_F(MainBodyTest, AnUnclosedTempDirIsMendedAndSavedAtTheEnd) {
  WriteDefaultIni("TempDir=%TEMP%\n", "TempDir=%TEMP\n");
  EXPECT_EQ(Run({}), 0);
  const std::string ini = test::ReadHostFile(HomeHost + "/qor.ini");
  EXPECT_NE(ini.find("TempDir=%TEMP%\n"), std::string::npos) << ini.substr(0, 300);
  // Without a change the file is written at the end only with /FORCESAVE.
  for (const char* force : {"", "/FORCESAVE"}) {
    SCOPED_TRACE(force);
    WriteDefaultIni("Buffer=4096\n", "Buffer=4096\n");
    Tick() = [&] { test::WriteHostFile(HomeHost + "/qor.ini", "mark"); };
    EXPECT_EQ(Run({force}), 0);
    EXPECT_EQ(test::ReadHostFile(HomeHost + "/qor.ini") == "mark", *force == 0);
  }
}

TEST_F(MainBodyTest, TheSwapSwitchPutsThePrivateDirectoryUnderItsDirectory) {
  const std::string swap = test::MakeTempDir("swap");
  const std::string priv = "qor-" + std::to_string(geteuid()) + "-" + std::to_string(getpid());
  std::string swapDir, batName;
  mode_t mode = 0;
  Tick() = [&] {
    swapDir = SwapDirPath().str();
    batName = TempBatName.str();
    struct stat st {};
    if (stat((swap + "/" + priv).c_str(), &st) == 0) mode = st.st_mode & 0777;
  };
  EXPECT_EQ(Run({"/S" + swap}), 0);
  std::string want;
  ASSERT_EQ(os::HostToProgramPath(swap + "/" + priv, want), 0);
  EXPECT_EQ(swapDir, want + "\\");
  EXPECT_EQ(batName, want + "\\z0.bat");
  EXPECT_EQ(mode, 0700u);
  // The temporary directory is the private one in TEMP; both go at the end.
  ASSERT_EQ(os::HostToProgramPath(Temp + "/" + priv, want), 0);
  EXPECT_EQ(TempDir.str(), want + "\\");
  EXPECT_EQ(test::HostDirNames(swap), std::vector<std::string>{});
  EXPECT_EQ(test::HostDirNames(Temp), std::vector<std::string>{});
}

TEST_F(MainBodyTest, ARestartRunsASecondPassWithoutTheFirstStartsActions) {
  WriteDefaultIni("LogEnable=0\n", "LogEnable=1\n");
  bool sent = false, swapFileGone = false, breakCarried = true;
  Tick() = [&] {
    if (!Restarted && !sent) {
      // The pass leaves the swap desktop file for the next.
      StartupDefaults.UnLoad &= ~0x02u;
      sent = true;
      Send(cmRestart);
    } else if (Restarted) {
      swapFileGone = !FileExists(SwapDesktopFileName().view());
      breakCarried = UserAbort;
      Send(cmQuit);
    }
  };
  EXPECT_EQ(Run({}, 5000), 0);
  EXPECT_EQ(Restarted, 1);
  EXPECT_TRUE(swapFileGone);
  EXPECT_FALSE(breakCarried);
  EXPECT_EQ(Count(Out, "Qorvanellis's Dos Tessaroth v3.00.0010v/OS/2. \n"), 1u);
  EXPECT_EQ(Count(Out, "\rRestarting QOR..."), 1u);
  const std::string log = test::ReadHostFile(HomeHost + "/qor.log");
  EXPECT_EQ(Count(log, "----------  "), 1u) << log;
  EXPECT_EQ(Count(log, "Restarting QOR..."), 1u) << log;
  EXPECT_EQ(test::ExecutedCommands(), (std::vector<uint32_t>{3551, 17109}));
}

TEST_F(MainBodyTest, KillErasesTheFilesOnTheFirstPassOnly) {
  WriteDefaultIni("Buffer=4096\n", "Buffer=4096\n");
  test::WriteHostFile(HomeHost + "/qor.dsk", "desk");
  bool sent = false, killed = false;
  Tick() = [&] {
    if (!Restarted && !sent) {
      killed = !HomeHas("qor.dsk");
      test::WriteHostFile(HomeHost + "/qor.dsk", "desk");
      sent = true;
      Send(cmRestart);
    } else if (Restarted) {
      Send(cmQuit);
    }
  };
  EXPECT_EQ(Run({"/KILL"}, 5000), 0);
  EXPECT_TRUE(killed);
  EXPECT_TRUE(HomeHas("qor.dsk"));
  // The configuration was written anew, as at a first start.
  EXPECT_EQ(test::ExecutedCommands(), (std::vector<uint32_t>{3551, 17109}));
  EXPECT_EQ(AboutBoxes, 1);
}

TEST_F(MainBodyTest, AMissingTemporaryDirectoryIsMadeAtTheStart) {
  WriteDefaultIni("TempDir=%TEMP%\n", "TempDir=%TEMP%\\made\n");
  static std::string asked;
  asked.clear();
  ShellSeams.FileOps.MakeDirPath = [](String& Path, bool Ask) -> uint8_t {
    asked = Path.str() + (Ask ? " asking" : "");
    std::string host;
    if (os::ResolveHostPath(Path.view(), host) == 0) mkdir(host.c_str(), 0755);
    return 0;
  };
  std::string during;
  Tick() = [&] { during = TempDir.str(); };
  EXPECT_EQ(Run({}), 0);
  std::string made;
  ASSERT_EQ(os::HostToProgramPath(Temp + "/made", made), 0);
  EXPECT_EQ(asked, made + "\\");
  EXPECT_EQ(during, made + "\\qor-" + std::to_string(geteuid()) + "-" + std::to_string(getpid()) + "\\");
  EXPECT_EQ(TempDirMissing, 0);
}

// A window that writes down the commands it is offered.
class CommandWatch : public TView {
 public:
  explicit CommandWatch(std::vector<uint32_t>& Seen) : TView(TRect(0, 0, 1, 1)), Seen_(Seen) {
    Options |= ofNotStored;
  }
  void HandleEvent(TEvent& Event) override {
    if (Event.What == evCommand) Seen_.push_back(Event.Message.Command);
  }

 private:
  std::vector<uint32_t>& Seen_;
};

TEST_F(MainBodyTest, TheStartAndTheEndOfARunSendWhatTheyOwe) {
  static std::vector<std::string> palettes;
  static int archiverFiles;
  palettes.clear();
  archiverFiles = 0;
  ShellSeams.Later.LoadPaletteFile = [](std::string_view Name) { palettes.emplace_back(Name); };
  ShellSeams.Archives.WriteArchiverIni = [](TArchiver* All) { archiverFiles += All == nullptr; };
  std::vector<uint32_t> seen;
  bool inserted = false;
  Tick() = [&] {
    if (!inserted) Framework.Desktop->Insert(new CommandWatch(seen));
    inserted = true;
  };
  RunStartTime = 5;
  // The run time's box is answered first.
  Con.Key(Con.Now() + 50, os::PcKey::Enter);
  EXPECT_EQ(Run({"notes.txt", "/Pmy.pal"}), 0);
  EXPECT_EQ(palettes, std::vector<std::string>{"my.pal"});
  EXPECT_EQ(archiverFiles, 1);
  EXPECT_EQ(test::ExecutedCommands(), (std::vector<uint32_t>{3551, 17109}));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 3044u), 1);
  // Without the first-start actions no palette is loaded; an archiver
  // file that exists stays.
  test::WriteHostFile(HomeHost + "/archiver.ini", "[ZIP]\n");
  RunStartTime = 0;
  EXPECT_EQ(Run({"/Pmy.pal"}), 0);
  EXPECT_EQ(palettes.size(), 1u);
  EXPECT_EQ(archiverFiles, 1);
}

// (A dialog takes command 10 for its OK; a modal window leaves it.)
TEST_F(MainBodyTest, ARestartFromAModalWindowEndsTheWindowAndTheRun) {
  bool opened = false, sent = false;
  int64_t secondPassAt = -1;
  Tick() = [&] {
    if (Restarted) {
      if (secondPassAt < 0) secondPassAt = Con.Now();
      Send(cmQuit);
    } else if (!opened) {
      opened = true;
      auto* window = new TWindow(TRect(0, 0, 30, 8), "Help", 0);
      Framework.Desktop->ExecView(window);
      FreeObject(window);
    } else if (!sent) {
      sent = true;  // inside the window's loop
      Send(cmRestart);
    }
  };
  const int64_t start = Con.Now();
  EXPECT_EQ(Run({}, 60000), 0);
  EXPECT_EQ(Restarted, 1);
  EXPECT_GE(secondPassAt, 0);
  EXPECT_LT(secondPassAt - start, 10000);  // long before the Alt+X
}

// A view of the desktop that refuses to let the program quit once.
class RefusesOnce : public TView {
 public:
  RefusesOnce() : TView(TRect(0, 0, 1, 1)) { Options |= ofNotStored; }
  bool Valid(uint32_t Command) override { return Command != cmQuit || Refused++ > 0; }
  int Refused = 0;
};

TEST_F(MainBodyTest, ARefusedRestartIsNotLeftArmed) {
  bool sent = false;
  Tick() = [&] {
    if (sent) return;
    sent = true;
    Framework.Desktop->Insert(new RefusesOnce);
    Send(cmRestart);
    EXPECT_EQ(RestartRequested, 0);
    Send(cmQuit);
  };
  EXPECT_EQ(Run({}, 5000), 0);
  EXPECT_EQ(Restarted, 0);
  EXPECT_EQ(Count(Out, "Restarting"), 0u);
}

TEST_F(MainBodyTest, GrabWorksOnlyAsTheFirstArgument) {
  const std::string cwd = test::MakeTempDir("cwd");
  test::MapDrive('W', cwd);
  LfnChDir("W:\\");
  EXPECT_EQ(Run({"notes.txt", "/GRAB"}), 0);
  EXPECT_EQ(test::HostDirNames(cwd), std::vector<std::string>{});
  ResetStartupState();
  EXPECT_EQ(Run({"/grab"}), 0);
  EXPECT_EQ(test::HostDirNames(cwd), std::vector<std::string>{"PALLETE.PAS"});
}

// Views with loops of their own leave them when the end is asked for inside
// them: a terminal that went away must not leave QOR spinning in a menu.
TEST_F(MainBodyTest, SigtermEndsTheRunFromInsideViewsWithTheirOwnLoops) {
  const std::vector<std::pair<const char*, std::function<void()>>> loops = {
      {"a menu box",
       [] {
         TMenu* m = NewMenu(NewItem("~O~ne", "", 0, 10, 0, nullptr));
         auto* box = new TMenuBox(TRect(10, 5, 40, 20), m, nullptr);
         EXPECT_EQ(Framework.Desktop->ExecView(box), 0u);
         FreeObject(box);
         DisposeMenu(m);
       }},
      {"the blank screen", [] { Send(cmBlankScreen); }},
  };
  for (const auto& [name, open] : loops) {
    SCOPED_TRACE(name);
    ResetStartupState();
    int ticks = 0;
    Tick() = [&, open = open] {
      if (++ticks == 1) open();
      else if (ticks == 2) raise(SIGTERM);  // inside the view's loop
    };
    EXPECT_EQ(Run({}, 60000), 128 + SIGTERM);
    EXPECT_GE(ticks, 2);
    os::ResetEndRequest();
  }
}

TEST_F(MainBodyTest, SigtermEndsTheRunWithTheSettingsSaved) {
  WriteDefaultIni("TempDir=%TEMP%\n", "TempDir=%TEMP\n");
  bool raised = false;
  Tick() = [&] {
    if (raised) return;
    raised = true;
    raise(SIGTERM);
  };
  EXPECT_EQ(Run({}, 60000), 128 + SIGTERM);
  EXPECT_NE(test::ReadHostFile(HomeHost + "/qor.ini").find("TempDir=%TEMP%\n"), std::string::npos);
  // The boxes of the end answer their default without asking; what runs
  // meets a break.
  EXPECT_EQ(CoreSeams.Ui.MessageBox, &TCoreSeams::TFromUi::SilentMessageBox);
  EXPECT_EQ(CoreSeams.Ui.SysErrorBox, &TCoreSeams::TFromUi::QuietAbort);
  EXPECT_TRUE(UserAbort);
}

// A view that never lets the program end, as an editor whose save failed.
class AlwaysRefuses : public TView {
 public:
  AlwaysRefuses() : TView(TRect(0, 0, 1, 1)) { Options |= ofNotStored; }
  bool Valid(uint32_t Command) override { return Command != cmClose && Command != cmQuit; }
};

// The views are asked once; one that still refuses does not keep a program
// whose terminal went away running for ever.
TEST_F(MainBodyTest, SigtermEndsTheRunThatAViewRefuses) {
  bool raised = false;
  Tick() = [&] {
    if (raised) return;
    raised = true;
    Framework.Desktop->Insert(new AlwaysRefuses);
    raise(SIGTERM);
  };
  EXPECT_EQ(Run({}, 60000), 128 + SIGTERM);
  os::ResetEndRequest();
}

}  // namespace
}  // namespace qor
