/*
 * Checks the start-up at two levels. Whole runs go through MainBody inside the test process with
 * both streams captured, or through the built program as a child, and cover the banner, the usage
 * text and the stop without a terminal. The StartupTest cases call single steps instead, such as
 * SetupTempAndSwap or InitPaths, and read the results from global variables, the host's
 * directories and qor.ini. Arguments, environment and settings are process-wide, so a case must
 * set what it depends on before the call and cannot rely on what an earlier one left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/regexp.h"
#include "platform/args.h"
#include "platform/console_headless.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/sysinfo.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "shell/executor.h"
#include "shell/host/startstate.h"
#include "shell/startup.h"
#include "shell/tests/configkit.h"
#include "testkit/testkit.h"
#include "ui/screen/drivers.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/screen/videomodes.h"

namespace qor {
namespace {

// Compared as a whole with the captured output, so each space, spelling and line end counts; a
// change to the program's usage text has to be made here as well.
const char kUsage[] =
    "Usage : QOR <switches>\n"
    "\n"
    " The <switches> are :\n"
    "    /C1           - Use global configuration number 1\n"
    "    /C2           - Use global configuration number 2\n"
    "    /GRAB         - Grab palette to palette.pas file\n"
    "    /KILL         - Delete previous configuaration files\n"
    "    /QUIET        - Do not write too much at startup\n"
    "    /1STFORCE     - Force \"first\" startup\n"
    "    /FORCESAVE    - Force saving of configuration on exit\n"
    "    /P<filename>  - Load palette from file\n"
    "    /S<directory> - Set the swap directory\n"
    "    /NOMOUSE      - Disable mouse\n"
    "\n";

// The one banner line that /QUIET leaves. The blank before the line end is part of the comparison.
const char kFirstLine[] = "Qorvanellis's Dos Tessaroth v3.00.0010v/OS/2. \n";

// The define line the system-information tools give the banner
// (ShellSeams.Games).
String TestDefines() { return String("[DEFINES/TEST]"); }

// Asks the same functions the running system answers, so the expected text fits any machine. The
// process number is the test's own, which holds only because RunMain calls MainBody in this
// process. It comes to six line ends, the empty last line included, the number the child-process
// test counts.
std::string FullBanner() {
  return std::string(kFirstLine) + TestDefines().str() + "\n" + "* " + os::OsName() + " (v" +
         OsVersionStr().str() + ") detected...\n" + "* Process ID = " + std::to_string(os::ProcessId()) +
         " ...\n" + "* PCRE Version " + PcreVersionStr().str() + "\n\n";
}

struct Outcome {
  int Code;
  std::string Out;
  std::string Err;
};

// Puts the program name in front, since the switches start at the second argument, and empties the
// arguments afterwards so that they do not reach a later test. Both captures have to start before
// MainBody and be fetched after it.
Outcome RunMain(std::vector<std::string> Args) {
  Args.insert(Args.begin(), "qor");
  os::SetProgramArgs(Args);
  ShellSeams.Games.CompilerDefines = &TestDefines;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = MainBody();
  Outcome r{code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  os::SetProgramArgs(std::vector<std::string>{});
  return r;
}

TEST(Startup, UsageRequestPrintsBannerAndUsage) {
  const std::string full = FullBanner() + kUsage;
  const std::string quiet = std::string(kFirstLine) + kUsage;
  // Want is a reference, so full and quiet must stay named variables that outlive the table; a
  // text built inside a row would be gone before the loop reads it.
  struct Case {
    std::vector<std::string> Args;
    const std::string& Want;
  };
  // The request may stand after a file name, may carry more letters as in -?x, and works with a
  // dash, a slash or neither. The quiet switch counts on either side of it and in any of the
  // letter cases tried.
  const std::vector<Case> cases = {
      {{"-?"}, full},
      {{"/?"}, full},
      {{"?"}, full},
      {{"notes.txt", "-?x"}, full},
      {{"-?", "/QUIET"}, quiet},
      {{"/quiet", "?"}, quiet},
      {{"-Quiet", "/?"}, quiet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args.front());
    const Outcome r = RunMain(c.Args);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, c.Want);
    EXPECT_EQ(r.Err, "");
  }
}

TEST(Startup, BannerLinesComeFromTheSystem) {
  // regex_match wants the whole text to fit, so anything added before or after the version fails
  // too. The PCRE pattern pins the major version to 10.
  EXPECT_TRUE(std::regex_match(OsVersionStr().str(), std::regex(R"(\d+\.\d+ rev\. \d+)")));
  EXPECT_TRUE(std::regex_match(PcreVersionStr().str(), std::regex(R"(10\.\d+ .+)")));
}

// The tests run without a terminal: the reason on the error stream and
// exit code 1, before anything is written.
TEST(Startup, WithoutATerminalSaysSoAndEnds) {
  const std::string line = "QOR runs in a terminal: standard input and output are not one.\n";
  // The second row shows that /QUIET does not silence the message and that a file name does not
  // change it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/QUIET", "file.txt"}}) {
    const Outcome r = RunMain(args);
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, line);
  }
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// qor itself: the usage request answers without a terminal and writes
// nothing.
TEST(Startup, TheProgramAnswersTheUsageRequestAndWritesNothing) {
  struct Case {
    std::vector<std::string> Args;
    std::size_t BannerLines;
  };
  for (const Case& c : std::vector<Case>{{{"-?"}, 6}, {{"/?"}, 6}, {{"?"}, 6}, {{"/QUIET", "-?"}, 1}}) {
    SCOPED_TRACE(c.Args.back() + std::to_string(c.BannerLines));
    const std::string home = test::MakeTempDir("home");
    std::vector<std::string> argv = {QOR_BUILD_DIR "/bin/qor"};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    std::vector<std::string> env = test::CurrentEnvironment({"QOR", "HOME", "XDG_CONFIG_HOME"});
    // All three variables name one fresh directory, so a file the program left in any of these
    // places would show in the listing at the end.
    for (const char* v : {"QOR=", "HOME=", "XDG_CONFIG_HOME="}) env.push_back(v + home);
    std::string out;
    EXPECT_EQ(test::RunDetached(argv, home, env, out), 0) << out;
    const std::size_t usage = out.find("Usage : QOR <switches>\n");
    ASSERT_NE(usage, std::string::npos) << out;
    // The child has its own process number and does not see this process's seams, so its banner
    // cannot be compared as text; the line ends before the usage are counted instead.
    EXPECT_EQ(std::count(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(usage), '\n'), c.BannerLines) << out;
    EXPECT_EQ(test::HostDirNames(home), std::vector<std::string>{});
  }
}

// Runs each start-up step with a bare command line and without the variables that could redirect
// its directories, so the settings of the user running the tests do not decide the outcome.
class StartupTest : public test::ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    for (const char* v : {"TEMP", "TMP", "TMPDIR", "QORSWP", "QORCLP", "QORDLG", "QORLNG"}) os::Environment().Unset(v);
    os::SetProgramArgs(std::vector<std::string>{"qor"});
  }
  void TearDown() override {
    os::SetProgramArgs(std::vector<std::string>{});
    ConfigTest::TearDown();
  }
  // Turns a host path into the form the directory variables hold, with the closing backslash. A
  // failed conversion marks the test as failed but still returns, so later comparisons may fail as
  // well.
  static std::string Program(const std::string& Host) {
    std::string p;
    EXPECT_EQ(os::HostToProgramPath(Host, p), 0) << Host;
    AddBackslash(p);
    return p;
  }
  // The name of this process's own directory below the temporary or swap parent: user 1000 and
  // process 4242 give qor-1000-4242.
  static std::string Private() { return "qor-" + std::to_string(geteuid()) + "-" + std::to_string(getpid()); }
};

TEST_F(StartupTest, TheTemporaryAndSwapDirectoriesComeFromTheFirstThatNamesOne) {
  const std::string a = test::MakeTempDir("a"), b = test::MakeTempDir("b"), c = test::MakeTempDir("c"),
                    s = test::MakeTempDir("s");
  // Temp and Swap are the expected parent directories as host paths; Mended says whether the call
  // is expected to set ConfigChanged.
  struct Case {
    std::string Setting;
    std::vector<std::pair<std::string, std::string>> Env;
    std::string Switch;
    std::string Temp, Swap;
    bool Mended = false;
  };
  // In the second row TEMP is unset, so TMP (b) wins over TMPDIR (c). In the fourth the setting's
  // own %MINE% wins over TEMP. The swap directory follows the temporary one unless QORSWP names
  // another, and the /S switch beats QORSWP: row seven gives s although QORSWP says b.
  const std::vector<Case> cases = {
      {"%TEMP%", {{"TEMP", a}, {"TMP", b}}, "", a, a},
      {"%TEMP%", {{"TMP", b}, {"TMPDIR", c}}, "", b, b},
      {"", {{"TMPDIR", c}}, "", c, c},
      {"%MINE%\\x", {{"MINE", a}, {"TEMP", b}}, "", a + "/x", a + "/x", true},
      {"", {}, "", HomeHost, HomeHost},
      {"%TEMP%", {{"TEMP", a}, {"QORSWP", b}}, "", a, b},
      {"%TEMP%", {{"TEMP", a}, {"QORSWP", b}}, "/S" + s, a, s},
      {"%TEMP%", {{"TEMP", a}}, "-S" + s, a, s},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.Setting + " " + t.Switch + " " + std::to_string(t.Env.size()));
    // Each row starts without the variables of the one before; otherwise the QORSWP of row seven
    // would still be there in row eight.
    for (const char* v : {"TEMP", "TMP", "TMPDIR", "QORSWP", "MINE"}) os::Environment().Unset(v);
    for (const auto& [name, value] : t.Env) os::Environment().Set(name, value);
    os::SetProgramArgs(std::vector<std::string>{"qor", t.Switch});
    SystemSetup.TempDir = t.Setting;
    ConfigChanged = 0;
    SetupTempAndSwap();
    EXPECT_EQ(TempParentDir.str(), Program(t.Temp));
    EXPECT_EQ(SwapParentDir.str(), Program(t.Swap));
    // Only the %MINE% row names a directory that was not made, a/x, so only there is the fallback
    // checked.
    EXPECT_EQ(TempDirMissing, t.Temp.ends_with("/x"));
    if (TempDirMissing) {
      // Until the directory is made, the process's private temporary one.
      std::string own;
      ASSERT_EQ(os::TempDirectory(own), 0);
      EXPECT_EQ(TempDir.str(), own + "\\");
      EXPECT_EQ(SwapDir, TempDir);
    } else {
      EXPECT_EQ(TempDir.str(), Program(t.Temp + "/" + Private()));
      EXPECT_EQ(SwapDir.str(), Program(t.Swap + "/" + Private()));
    }
    EXPECT_EQ(ConfigChanged, t.Mended);
  }
}

TEST_F(StartupTest, TheTemporaryNamesLieInThePrivateSwapDirectory) {
  const std::string temp = test::MakeTempDir("temp");
  os::Environment().Set("TEMP", temp);
  // The closing percent sign is left out on purpose: the call completes the setting to %TEMP% and
  // marks the configuration as changed.
  SystemSetup.TempDir = "%TEMP";
  StartupDefaults.Load |= 0x01;
  SetupTempAndSwap();
  EXPECT_EQ(SystemSetup.TempDir.str(), "%TEMP%");
  EXPECT_EQ(ConfigChanged, 1);
  EXPECT_EQ(RunAfterStart, 1);
  const std::string dir = Program(temp + "/" + Private());
  // Holds pointers to the global names, paired with the file each must end in. Neither QORSWP nor
  // /S is given, so the private swap directory is the one below temp.
  const std::vector<std::pair<const String*, std::string>> names = {
      {&TempBatName, "z0.bat"}, {&TempCmdName, "z0.cmd"}, {&TempMenuName, "z0.mnu"},
      {&SwapFileName, "z.swp"}, {&TempList0Name, "z.0"},  {&TempList1Name, "z.1"}};
  for (const auto& [name, file] : names) {
    EXPECT_EQ(name->str(), dir + file);
    // The files must really exist for the second call below to have something to delete or keep.
    test::WriteHostFile(temp + "/" + Private() + "/" + file, "x");
  }
  EXPECT_EQ(SwapDesktopFileName().str(), dir + "qor0.swp");
  // Made again (a restart, the system set-up): the batch, menu and list
  // files go, the others stay.
  SetupTempAndSwap();
  EXPECT_EQ(test::HostDirNames(temp + "/" + Private()), (std::vector<std::string>{"z.swp", "z0.cmd"}));
}

TEST_F(StartupTest, PrivateDirectoriesOfEndedProcessesGo) {
  const std::string temp = test::MakeTempDir("temp");
  os::Environment().Set("TEMP", temp);
  // Yields the number of a process that has surely ended. waitpid is needed because an ended child
  // keeps its number until it is collected, and _exit keeps the child from running the test
  // program's own exit work.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string prefix = "qor-" + std::to_string(geteuid()) + "-";
  // The parent process is alive throughout the test, so its directory must survive the clean-up
  // while the ended child's goes.
  const std::string dead = prefix + std::to_string(child), live = prefix + std::to_string(getppid());
  for (const std::string& d : {dead, live}) {
    // Each directory gets a file, so removing the dead one must cope with a directory that is not
    // empty.
    ASSERT_EQ(mkdir((temp + "/" + d).c_str(), 0700), 0);
    test::WriteHostFile(temp + "/" + d + "/qor0.swp", "x");
  }
  // The private temporary directory a fatal stop left in TMPDIR too.
  const std::string tmpdir = test::MakeTempDir("tmpdir"), left = tmpdir + "/" + dead + "-Ab12Cd";
  os::Environment().Set("TMPDIR", tmpdir);
  ASSERT_EQ(mkdir(left.c_str(), 0700), 0);
  SetupTempAndSwap();
  std::vector<std::string> want = {live, Private()};
  // Process numbers compare as text here, so 1000 comes before 999; neither name is sure to be
  // first.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(test::HostDirNames(temp), want);
  struct stat st {};
  EXPECT_NE(lstat(left.c_str(), &st), 0);
}

TEST_F(StartupTest, TheConfigurationIsReadOrWrittenWithTheSwitchesApplied) {
  os::Environment().Set("TEMP", test::MakeTempDir("temp"));
  // No qor.ini exists yet, so this call must write one with the defaults and report that it was
  // missing.
  StartupConfigSwitches();
  EXPECT_EQ(ConfigWasMissing, 1);
  EXPECT_NE(test::ReadHostFile(HomeHost + "/qor.ini").find("[System Setup]"), std::string::npos);
  EXPECT_EQ(HideHiddenFiles, 0);  // Options 79 shows hidden files
  struct Case {
    std::string Switch;
    uint16_t Language;
  };
  for (const Case& c : std::vector<Case>{{"/C1", 0}, {"-c2", 1}, {"", 0}}) {
    SCOPED_TRACE(c.Switch);
    // Written anew for each switch, so each round starts from Language 0. Options 0 gives the
    // opposite of the default for hidden files, which shows that the file was read; the 1 expected
    // for -c2 can then only come from the switch.
    WriteIni("[System Setup]\nOptions=0\nLanguage=0\n");
    os::SetProgramArgs(std::vector<std::string>{"qor", c.Switch});
    StartupConfigSwitches();
    EXPECT_EQ(ConfigWasMissing, 0);
    EXPECT_EQ(HideHiddenFiles, 1);
    EXPECT_EQ(Language, c.Language);
  }
}

TEST_F(StartupTest, TheSystemSetupIsAppliedAgain) {
  os::HeadlessConsole con;
  con.Install();
  BuildVideoModeList();
  // An empty first mode is filled in with the padded 80 x 25 text, while the second keeps the
  // spelling it was given.
  SystemSetup.Mode1 = "";
  SystemSetup.Mode2 = "94x30";
  MouseSetup.Options |= 0x01;
  CurrentBlink = true;
  os::Environment().Set("TEMP", test::MakeTempDir("temp"));
  ApplySystemSetup();
  EXPECT_EQ(SystemSetup.Mode1.str(), "  80 x 25 ");
  EXPECT_EQ(ExecutorState.Mode1Text.str(), "  80 x 25 ");
  EXPECT_EQ(ExecutorState.Mode2Text.str(), "94x30");
  EXPECT_TRUE(MouseReverse);
  EXPECT_TRUE(con.Blink);
  // Applying the system setup also sets up the temporary and swap directories.
  EXPECT_FALSE(SwapDir.empty());
  FreeVideoModeLists();
  // These flags are global and would otherwise stay set for later tests.
  MouseReverse = false;
  CurrentBlink = false;
}

TEST_F(StartupTest, TheHelpFileIsTheConfigurationSetsInTheResourceDirectory) {
  const std::string dir = test::MakeTempDir("help");
  os::Environment().Set("QORDLG", dir);
  test::WriteHostFile(dir + "/english.hlp", "e");
  String name;
  // Differs from the QORDLG directory, so the result shows which one was searched; the last check
  // makes sure that the search leaves HomeDir as it was.
  HomeDir = "H:\\";
  // With only english.hlp present both sets fall back to it. Once russian.hlp exists, set 0 takes
  // that instead and Language is 1.
  for (int32_t config : {0, 1}) {
    HelpFileName(config, name);
    EXPECT_EQ(name.str(), Program(dir) + "english.hlp");
  }
  test::WriteHostFile(dir + "/russian.hlp", "r");
  HelpFileName(0, name);
  EXPECT_EQ(name.str(), Program(dir) + "russian.hlp");
  EXPECT_EQ(Language, 1);
  EXPECT_EQ(HomeDir.str(), "H:\\");
}

TEST_F(StartupTest, ThePathsComeFromTheProgramAndTheEnvironment) {
  const std::string home = test::MakeTempDir("qorhome"), clip = test::MakeTempDir("clip");
  os::Environment().Set("QOR", home);
  InitPaths();
  EXPECT_EQ(StartDir, ExecutableDir());
  EXPECT_EQ(HomeDir.str(), Program(home));
  // Without QORCLP the clipboard directory is the home directory, while the xlt directory stays
  // beside the executable even when QOR points elsewhere.
  EXPECT_EQ(ClipDir, HomeDir);
  EXPECT_EQ(XltDir(), StartDir + "xlt\\");
  EXPECT_EQ(XltMask, StartDir + "xlt\\*.xlt");
  os::Environment().Set("QORCLP", clip);
  InitPaths();
  EXPECT_EQ(ClipDir.str(), Program(clip));
  // The directory of the start comes back when asked.
  KeepStartDir(true);
  // Passing true stores the current directory in StartCurDir, and passing false goes back to it;
  // the copy keeps the value to compare with.
  const String start = StartCurDir;
  test::MapDrive('W', home);
  LfnChDir("W:\\");
  KeepStartDir(false);
  String now;
  LfnGetDir(0, now);
  EXPECT_EQ(now, start);
}

TEST_F(StartupTest, GrabWritesThePaletteAsSourceTextWithoutFollowingALink) {
  const std::string cwd = test::MakeTempDir("cwd");
  test::MapDrive('W', cwd);
  LfnChDir("W:\\");
  // Must come after the change to W:, because the palette file is expected in the directory
  // remembered as the start.
  KeepStartDir(true);
  GrabPalette();
  const String& pal = AppPalette();
  std::string want = "\t";
  // The palette is written twice. The second pass lowers bytes above 128 by 128, so 9F becomes 1F
  // while 80 stays 80. Each sixteenth byte ends its line with a plus sign, and a semicolon closes
  // each pass.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < pal.size(); ++i) {
      const auto b = static_cast<uint8_t>(pal[i]);
      want += "#$" + HexByte(pass == 1 && b > 128 ? b - 128 : b).str() + ((i + 1) % 16 == 0 ? "+\n" : "");
    }
    want += pass == 0 ? ";\n\n" : ";\n";
  }
  EXPECT_EQ(test::ReadHostFile(cwd + "/PALLETE.PAS"), want);
  // A link of that name is not followed.
  const std::string victim = test::MakeTempDir("victim") + "/file";
  test::WriteHostFile(victim, "keep");
  // symlink fails when the name is taken, so the file from the first call has to go first.
  std::remove((cwd + "/PALLETE.PAS").c_str());
  ASSERT_EQ(symlink(victim.c_str(), (cwd + "/PALLETE.PAS").c_str()), 0);
  GrabPalette();
  EXPECT_EQ(test::ReadHostFile(victim), "keep");
}

}  // namespace
}  // namespace qor
