// The runner: the command processor, children on a pseudo-terminal under
// the headless console (no relay), their exit statuses, signals, sizes
// and descriptors, and the user screen they leave.
#include "platform/runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/internal/runner.h"
#include "testkit/testkit.h"

namespace qor::os {
namespace {

using namespace std::literals;

// Sets a variable of the process's environment for one test.
class EnvVar {
 public:
  EnvVar(const char* Name, const std::string& Value) : Name_(Name) { setenv(Name, Value.c_str(), 1); }
  ~EnvVar() { unsetenv(Name_); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* Name_;
};

// Runs a command line through /bin/sh on an 80 x 25 terminal; Output gets
// what it printed, and React sees the output so far after every piece.
RunResult RunSh(const std::string& Command, std::string* Output = nullptr,
                std::function<void(RunControl&, const std::string&)> React = nullptr, RunOptions O = {}) {
  std::string out;
  O.Cols = O.Cols ? O.Cols : 80;
  O.Rows = O.Rows ? O.Rows : 25;
  O.Watch = [&](RunControl& C, std::string_view Piece) {
    out.append(Piece);
    if (React) React(C, out);
  };
  const RunResult r = RunOnConsole({"/bin/sh", "-c", Command}, O);
  if (Output) *Output = out;
  return r;
}

TEST(CommandProcessor, IsComspecOnlyWhenItNamesAnExecutableFile) {
  const std::string dir = test::MakeTempDir("comspec");
  const std::string exe = dir + "/Proc.sh";
  test::WriteHostFile(exe, "#!/bin/sh\n");
  chmod(exe.c_str(), 0755);
  test::WriteHostFile(dir + "/plain", "text\n");
  test::MapDrive('D', dir);
  struct Case {
    const char* Comspec;  // nullptr: unset
    std::string Want;
  } cases[] = {
      {nullptr, "/bin/sh"},
      {"", "/bin/sh"},
      {"C:\\OS2\\CMD.EXE", "/bin/sh"},  // another system's processor
      {"/bin/false", "/bin/false"},
      {"  /bin/false\t", "/bin/false"},  // trimmed at both ends
      {"/usr/bin/env env", "/bin/sh"},   // not trimmed inside
      {"", "/bin/sh"},
      {"D:\\Proc.sh", exe},  // a program path through the drive map
      {"d:\\PROC.SH ", exe},
      {"D:\\plain", "/bin/sh"},  // not executable
      {"D:\\", "/bin/sh"},       // a directory
  };
  for (const Case& c : cases) {
    if (c.Comspec) setenv("COMSPEC", c.Comspec, 1);
    else unsetenv("COMSPEC");
    EXPECT_EQ(CommandProcessor(), c.Want) << (c.Comspec ? c.Comspec : "(unset)");
  }
  unsetenv("COMSPEC");
}

TEST(CommandProcessor, RunsLinesAndScriptsWithTheirWordsVerbatim) {
  const std::string dir = test::MakeTempDir("argv");
  EnvVar comspec("COMSPEC", QOR_ARGREC);
  EnvVar record("ARGREC_ARGS", dir + "/args");
  const std::string line = "echo 'it''s' \"$HOME\" \xc3\xa9 \xff";
  ASSERT_EQ(CommandLineArgv(line), (std::vector<std::string>{QOR_ARGREC, "-c", line}));
  EXPECT_TRUE(RunOnConsole(CommandLineArgv(line)).Ok());
  EXPECT_EQ(test::ReadHostFile(dir + "/args"), "-c\0"s + line + "\0"s);
  EXPECT_TRUE(RunOnConsole(ScriptArgv("/tmp/z1.sh", {"a b", "-"})).Ok());
  EXPECT_EQ(test::ReadHostFile(dir + "/args"), "/tmp/z1.sh\0a b\0-\0"s);
}

TEST(Runner, ReportsExitStatusesSignalsAndFailedStarts) {
  struct Case {
    const char* Command;
    int Code;
    int Signal;
  } cases[] = {
      {"exit 0", 0, 0},
      {"exit 3", 3, 0},
      {"kill -TERM $$", 128 + SIGTERM, SIGTERM},
      {"no-such-program-here", 127, 0},
  };
  for (const Case& c : cases) {
    const RunResult r = RunSh(c.Command);
    EXPECT_TRUE(r.Started) << c.Command;
    EXPECT_EQ(r.Code, c.Code) << c.Command;
    EXPECT_EQ(r.Signal, c.Signal) << c.Command;
    EXPECT_EQ(r.Ok(), c.Code == 0) << c.Command;
  }
  // A processor that is not there, a directory that is not there.
  RunOptions elsewhere;
  elsewhere.Dir = "/no/such/dir";
  for (const RunResult& r : {RunOnConsole({"/no/such/sh", "-c", "true"}), RunOnConsole({"/bin/sh", "-c", "true"}, elsewhere)}) {
    EXPECT_FALSE(r.Started);
    EXPECT_EQ(r.Code, 127);
    EXPECT_FALSE(r.Ok());
  }
}

TEST(Runner, CtrlCOnTheTerminalEndsTheChildNotUs) {
  // With echo off, "go" comes back only once cat runs; then Ctrl+C.
  int step = 0;
  const RunResult r = RunSh("stty -echo; echo ready; exec cat", nullptr, [&](RunControl& C, const std::string& Out) {
    if (step == 0 && Out.find("ready") != std::string::npos) C.Type("go\n"), step = 1;
    else if (step == 1 && Out.find("go") != std::string::npos) C.Type("\x03"), step = 2;
  });
  EXPECT_EQ(step, 2);
  EXPECT_EQ(r.Signal, SIGINT);
  EXPECT_FALSE(r.Ok());
}

TEST(Runner, ASizeChangeReachesTheChildAndTheUserScreen) {
  std::string out;
  bool resized = false;
  const RunResult r = RunSh("stty size; echo go; read x; stty size", &out, [&](RunControl& C, const std::string& Out) {
    if (!resized && Out.find("go") != std::string::npos) {
      resized = true;
      C.Resize(100, 40);
      C.Type("\n");
    }
  });
  EXPECT_TRUE(r.Ok());
  const auto before = out.find("25 80"), after = out.find("40 100");
  EXPECT_NE(before, std::string::npos) << out;
  EXPECT_NE(after, std::string::npos) << out;
  EXPECT_LT(before, after);
  const ScreenCapture c = CapturedScreen();
  EXPECT_EQ(c.Cols, 100);
  EXPECT_EQ(c.Rows, 40);
}

TEST(Runner, EndsWithTheChildNotWithWhatItLeftInTheBackground) {
  // The job ignores the hang-up, so it would hold the terminal.
  std::string out;
  const RunResult r = RunSh("trap '' HUP; sleep 1000 & echo \"job $!\"", &out);
  EXPECT_TRUE(r.Ok());
  const auto at = out.find("job ");
  ASSERT_NE(at, std::string::npos) << out;
  const pid_t job = std::atoi(out.c_str() + at + 4);
  ASSERT_GT(job, 0);
  EXPECT_EQ(kill(job, 0), 0) << "the job is still there";
  kill(job, SIGKILL);
}

TEST(Runner, GivesTheChildOnlyItsOwnDescriptorsSignalsAndEnvironment) {
  const std::string dir = test::MakeTempDir("fds");
  const int leaked = open("/dev/null", O_RDONLY);  // not close-on-exec
  ASSERT_GE(leaked, 3);
  MapEnvironment env({{"ARGREC_FDS", dir + "/fds"}, {"CYR", "\x8f\xe0\xa8"}});
  SetEnvironment(&env);
  EXPECT_TRUE(RunOnConsole({QOR_ARGREC}).Ok());
  EXPECT_EQ(test::ReadHostFile(dir + "/fds"), "0 1 2");

  // The environment as UTF-8, default signal actions and an empty mask,
  // though we ignore and block some.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  struct sigaction ign {}, oldInt {};
  ign.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ign, &oldInt);
  std::string out;
  EXPECT_TRUE(RunSh("printf '<%s>' \"$CYR\"; grep -E '^Sig(Blk|Ign)' /proc/self/status", &out).Ok());
  sigaction(SIGINT, &oldInt, nullptr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  SetEnvironment(nullptr);
  close(leaked);
  EXPECT_NE(out.find("<\xd0\x9f\xd1\x80\xd0\xb8>"), std::string::npos) << out;
  EXPECT_NE(out.find("SigBlk:\t0000000000000000"), std::string::npos) << out;
  EXPECT_NE(out.find("SigIgn:\t0000000000000000"), std::string::npos) << out;
}

TEST(Runner, RunsInTheCurrentDrivesDirectory) {
  const std::string dir = test::MakeTempDir("cwd");
  mkdir((dir + "/Sub Dir").c_str(), 0700);
  test::MapDrive('D', dir);
  ASSERT_EQ(SetDefaultDisk(4), 0);
  ASSERT_EQ(SetCurrentDir("D:\\sub dir"), 0);
  std::string out;
  EXPECT_TRUE(RunSh("pwd", &out).Ok());
  EXPECT_NE(out.find(dir + "/Sub Dir\r\n"), std::string::npos) << out;
}

TEST(Runner, ContinuesAStoppedChild) {
  std::string out;
  EXPECT_TRUE(RunSh("kill -STOP $$; echo resumed", &out).Ok());
  EXPECT_NE(out.find("resumed"), std::string::npos) << out;
}

TEST(Runner, AnswersTheChildsQueriesWithoutATerminal) {
  ForgetCapturedScreen();
  std::string out;
  EXPECT_TRUE(RunSh("stty raw -echo; printf '\\033[6n'; head -c 6 | od -An -c; stty sane", &out).Ok());
  EXPECT_NE(out.find("033   [   1   ;   1   R"), std::string::npos) << out;
}

TEST(Runner, DetachedChildrenReadNothingAndHaveNoTerminal) {
  std::string out;
  RunOptions detached;
  detached.Detached = true;
  const RunResult r =
      RunSh("read x; echo \"read $?\"; (: </dev/tty) 2>/dev/null || echo no-tty", &out, nullptr, detached);
  EXPECT_TRUE(r.Ok());
  EXPECT_NE(out.find("read 1"), std::string::npos) << out;
  EXPECT_NE(out.find("no-tty"), std::string::npos) << out;
}

TEST(Runner, WithoutAPseudoTerminalStillReportsTheStatus) {
  runimpl::NoPtyForTests = true;
  const RunResult exited = RunSh("exit 3"), killed = RunSh("kill -TERM $$"), missing = RunOnConsole({"/no/such/sh"});
  runimpl::NoPtyForTests = false;
  EXPECT_EQ(exited.Code, 3);
  EXPECT_EQ(killed.Signal, SIGTERM);
  EXPECT_FALSE(missing.Started);
}

// ---------------------------------------------------------------- the user screen

// The cells of row Row from column Col on, as text and as attributes.
std::string CellText(const ScreenCapture& C, int Row, int Col, int Count) {
  std::string s;
  for (int i = 0; i < Count; ++i) s += static_cast<char>(C.Cells[static_cast<std::size_t>(Row * C.Cols + Col + i)] & 0xFF);
  return s;
}
uint8_t CellAttr(const ScreenCapture& C, int Row, int Col) {
  return static_cast<uint8_t>(C.Cells[static_cast<std::size_t>(Row * C.Cols + Col)] >> 8);
}

TEST(UserScreen, HoldsWhatTheChildPrintedInItsColours) {
  ForgetCapturedScreen();
  EXPECT_EQ(CapturedScreen().Cols, 0);
  ASSERT_TRUE(RunSh("printf 'hello\\033[31mred'").Ok());
  const ScreenCapture c = CapturedScreen();
  ASSERT_EQ(c.Cols, 80);
  ASSERT_EQ(c.Rows, 25);
  EXPECT_EQ(CellText(c, 0, 0, 9), "hellored ");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(CellAttr(c, 0, i), 0x07) << i;
  for (int i = 5; i < 8; ++i) EXPECT_EQ(CellAttr(c, 0, i), 0x04) << i;
  EXPECT_EQ(c.CursorRow, 0);
  EXPECT_EQ(c.CursorCol, 8);

  // One screen for every run: the next one goes on where this one ended.
  ASSERT_TRUE(RunSh("printf '\\033[0m!\\n'").Ok());
  EXPECT_EQ(CellText(CapturedScreen(), 0, 0, 9), "hellored!");
  EXPECT_EQ(CapturedScreen().CursorRow, 1);
}

TEST(UserScreen, TakesCharactersToCodePage866AndColoursToTheNearestOfSixteen) {
  struct Case {
    const char* Printf;  // the text that lands in the first cell
    uint8_t Char;
    uint8_t Attr;
  } cases[] = {
      {"\\320\\226", 0x86, 0x07},                  // Ж
      {"\\342\\226\\222", 0xB1, 0x07},             // ▒
      {"\\344\\270\\255", '?', 0x07},              // 中: none in code page 866
      {"\\303\\244", 'a', 0x07},                  // ä: the nearest, a
      {"\\305\\201", 'L', 0x07},                  // Ł
      {"\\342\\200\\234", '"', 0x07},             // “
      {"\\342\\200\\224", '-', 0x07},             // —
      {"\\321\\226", 'i', 0x07},                  // і (Ukrainian)
      {"\\033[1;32mx", 'x', 0x0A},                 // bold: bright
      {"\\033[94;43mx", 'x', 0x69},                // bright blue on brown
      {"\\033[7;31mx", 'x', 0x40},                 // reversed
      {"\\033[38;5;203mx", 'x', 0x0C},             // 256 colours: a light red
      {"\\033[38;2;0;0;170;48;2;250;250;250mx", 'x', 0xF1},  // RGB
  };
  for (const Case& c : cases) {
    ForgetCapturedScreen();
    ASSERT_TRUE(RunSh("printf '"s + c.Printf + "'").Ok());
    const ScreenCapture s = CapturedScreen();
    EXPECT_EQ(static_cast<uint8_t>(s.Cells[0] & 0xFF), c.Char) << c.Printf;
    EXPECT_EQ(CellAttr(s, 0, 0), c.Attr) << c.Printf;
  }
}

}  // namespace
}  // namespace qor::os
