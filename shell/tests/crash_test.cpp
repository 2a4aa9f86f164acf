// The crash report: its texts, the report and the box in this process on
// a screen in memory, and the ways a run ends through it in the crash
// report's test program (qor_crashcheck).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "core/progfiles.h"
#include "core/runerror.h"
#include "platform/fs.h"
#include "shell/base/seams.h"
#include "shell/host/crash.h"
#include "testkit/testkit.h"
#include "ui/boxes/syserror.h"
#include "ui/tests/uitest.h"

namespace qor {
namespace {

std::size_t Count(const std::string& S, std::string_view Part) {
  std::size_t n = 0;
  for (std::size_t at = S.find(Part); at != std::string::npos; at = S.find(Part, at + 1)) ++n;
  return n;
}

TEST(CrashReport, NamesEveryRunTimeError) {
  const std::pair<int32_t, const char*> cases[] = {
      {1, "Operating system error"},  {88, "Operating system error"}, {89, "Unknown Error : 89"},
      {100, "Disk read error"},       {110, "File open failed"},      {204, "Invalid pointer operation"},
      {210, "BP:Object not initialized"}, {217, "Unhandled exception"}, {218, "Unknown Error : 218"},
      {219, "Invalid type cast"},     {0, "Unknown Error : 0"},       {-5, "Unknown Error : -5"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(RunErrorText(code), text) << code;
}

// The report written in this process, into a home directory of the test's
// own, on the 80 x 25 screen of the fixture.
class CrashReportHere : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Home = test::MakeTempDir("home");
    std::string dir;
    ASSERT_EQ(os::HostToProgramPath(Home, dir), 0);
    HomeDir = dir + "\\";
    PrepareCrashReport();
    ErrorMessageText.clear();
  }
  void TearDown() override {
    HomeDir.clear();
    ErrorMessageText.clear();
    UiTest::TearDown();
  }
  std::string Log() const { return test::ReadHostFile(Home + "/QOR.ERR"); }

  std::string Home;
};

TEST_F(CrashReportHere, WritesTheReportAndDrawsTheBox) {
  MoveStr(ScreenBuffer, "first row \x0A\x0D", 0x07);
  CrashState = {204, 0x12345678ABCDULL};
  SetSysErrorMode();  // as the main body's start does
  WriteCrashReport();
  const std::string log = Log();
  static const std::regex kReport(
      "\r\n----< QOR ERROR LOG START >-{53}\r\n"
      "DATE: \\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d \r\n"
      "EXE : [A-Z]:\\\\.*shell_tests\r\n"
      "VER : Qorvanellis's Dos Tessaroth Linux mode\r\n"
      "ADD : v3.00.0010v 24.11.2023\r\n"
      "ERR : CCh \\(204\\)\r\n"
      "ADDR: 000012345678ABCD\r\n"
      "MSG : Invalid pointer operation\r\n"
      "OSD : 2 \\(80x25\\)\r\n"
      "SYS : Linux\r\n"
      "FILE: \\?\\(0\\)\r\n"
      "MEM : \\(at CS:IP\\)\r\n"
      "CS  : 0000\r\nDS  : 0000\r\nSS  : 0000\r\n"
      "SP  : [0-9A-F]{16}\r\n"
      "MEMm: FFFFFFFF\r\nMEMa: FFFFFFFF\r\n"
      "\r\n"
      "first row \\.\\. {68}\r\n"
      "( {80}\r\n){24}"
      "\r\n"
      "Runtime error 204 at \\$000012345678ABCD TID=\\d+\r\n"
      "Stack memory: \\$[0-9A-F]{16}\\.\\.\\$[0-9A-F]{16}\r\n"
      "EBP       MemL\\[EBP\\] MemL\\[EBP\\+4\\] EIP       Source line\r\n"
      "\\$-{16} \\$-{16} \\$-{16}   \\$000012345678ABCD\r\n"
      "(\\$-{16} \\$-{16} \\$[0-9A-F]{16}\r\n)+"
      "\r\n----< QOR ERROR LOG END >-{55}\r\n");
  EXPECT_TRUE(std::regex_match(log, kReport)) << log;
  struct stat st {};
  ASSERT_EQ(stat((Home + "/QOR.ERR").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // The box, over the screen: 46 cells from column 18, rows 7 to 18, its
  // shadow two cells right and one row down.
  const std::vector<std::string> box = {
      "╔═══════════════ Fatal Error ════════════════╗",
      "║                                            ║",
      "║ Exception 0CCh at address 000012345678ABCD ║",
      "║                    in ?                    ║",
      "║                   Line 0                   ║",
      "║         Invalid pointer operation          ║",
  };
  for (std::size_t i = 0; i < box.size(); ++i) EXPECT_EQ(Glyphs(18, 7 + static_cast<int>(i), 46), box[i]) << i;
  EXPECT_EQ(Glyphs(18, 18, 46), "╚═════════[ Press any key to exit ]══════════╝");
  EXPECT_EQ(Glyphs(18, 14, 46), "║             Please report to:              ║");
  EXPECT_EQ(Con.AttrAt(18, 7), 0x4F);
  EXPECT_EQ(Con.AttrAt(64, 7), 0x07);  // the top row casts no shadow
  EXPECT_EQ(Con.AttrAt(64, 8), 0x08);
  EXPECT_EQ(Con.AttrAt(65, 18), 0x08);
  EXPECT_EQ(Con.AttrAt(20, 19), 0x08);
  EXPECT_EQ(Con.AttrAt(19, 19), 0x07);
  // The log's name, its last 33 characters.
  const std::string name = (HomeDir + "QOR.ERR").str();
  EXPECT_NE(Glyphs(18, 13, 46).find("log: " + name.substr(name.size() > 33 ? name.size() - 33 : 0)),
            std::string::npos);
}

TEST_F(CrashReportHere, AppendsEachReportAndKeepsSecretsOffTheLog) {
  MoveStr(ScreenBuffer, "the secret text", 0x07);
  ErrorMessageText = "Could not open resource file";
  CrashState = {255, 1};
  WriteCrashReport();
  ShellSeams.Editor.SecretOnScreen = [] { return true; };
  CrashState = {218, 2};
  WriteCrashReport();
  const std::string log = Log();
  EXPECT_EQ(Count(log, "----< QOR ERROR LOG START >"), 2u);
  EXPECT_EQ(Count(log, "----< QOR ERROR LOG END >"), 2u);
  EXPECT_EQ(Count(log, "the secret text"), 1u);
  EXPECT_NE(log.find("MSG : Could not open resource file\r\n"), std::string::npos);
  EXPECT_NE(log.find("ERR : DAh (218)\r\n"), std::string::npos);
}

TEST_F(CrashReportHere, NeverWritesThroughASymbolicLinkButBesideIt) {
  // The report goes into a new file of its own beside the link (also past
  // a link planted at that name), made for the user alone, and the box
  // names that file.
  const std::string target = test::MakeTempDir("elsewhere") + "/target";
  test::WriteHostFile(target, "kept");
  ASSERT_EQ(symlink(target.c_str(), (Home + "/QOR.ERR").c_str()), 0);
  const std::string pid = std::to_string(getpid());
  ASSERT_EQ(symlink(target.c_str(), (Home + "/QOR-" + pid + "-1.ERR").c_str()), 0);
  CrashState = {204, 1};
  WriteCrashReport();
  EXPECT_EQ(test::ReadHostFile(target), "kept");
  const std::string beside = Home + "/QOR-" + pid + "-2.ERR";
  EXPECT_EQ(Count(test::ReadHostFile(beside), "----< QOR ERROR LOG END >"), 1u);
  struct stat st {};
  ASSERT_EQ(lstat(beside.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(Glyphs(18, 13, 46).find("-" + pid + "-2.ERR"), std::string::npos) << Glyphs(18, 13, 46);
}

// ------------------------------------------------ the ends of a run

// The test program's environment: its own home, and the sanitizers leave
// the faults to the program's handler.
std::vector<std::string> CrashEnv(const std::string& Home) {
  std::vector<std::string> env = test::CurrentEnvironment({"QOR", "ASAN_OPTIONS"});
  env.push_back("QOR=" + Home);
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0");
  return env;
}

TEST(CrashEnds, EachFaultEndsThroughTheReportWithItsCode) {
  struct Case {
    std::vector<std::string> Args;
    int Code;
    const char* Err;
    const char* Msg;
  } cases[] = {
      {{"runerror", "204"}, 204, "CCh (204)", "Invalid pointer operation"},
      {{"runerror", "218"}, 218, "DAh (218)", "Unknown Error : 218"},
      {{"segv"}, 216, "D8h (216)", "Access violation"},
      {{"fpe"}, 200, "C8h (200)", "Division by zero"},
      {{"ill"}, 217, "D9h (217)", "Unhandled exception"},
      {{"throw"}, 217, "D9h (217)", "Unhandled exception"},
      {{"stack"}, 202, "CAh (202)", "Stack overflow error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args.front());
    const std::string home = test::MakeTempDir("crash");
    std::vector<std::string> argv = {QOR_CRASHCHECK};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    std::string out;
    // Without a terminal nothing waits for a key.
    EXPECT_EQ(test::RunDetached(argv, home, CrashEnv(home), out), c.Code) << out;
    const std::string log = test::ReadHostFile(home + "/QOR.ERR");
    EXPECT_NE(log.find(std::string("ERR : ") + c.Err + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("MSG : ") + c.Msg + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("crashcheck " + c.Args.front()), std::string::npos);
    EXPECT_EQ(Count(log, "----< QOR ERROR LOG END >"), 1u);
  }
}

TEST(CrashEnds, ASecondCrashAppendsAndAFaultInTheReportEndsAtOnce) {
  const std::string home = test::MakeTempDir("crash");
  std::string out;
  EXPECT_EQ(test::RunDetached({QOR_CRASHCHECK, "segv"}, home, CrashEnv(home), out), 216) << out;
  // The report faults where it asks whether the screen may go into the log.
  EXPECT_EQ(test::RunDetached({QOR_CRASHCHECK, "nested"}, home, CrashEnv(home), out), 204) << out;
  const std::string log = test::ReadHostFile(home + "/QOR.ERR");
  EXPECT_EQ(Count(log, "----< QOR ERROR LOG START >"), 2u);
  EXPECT_EQ(Count(log, "----< QOR ERROR LOG END >"), 1u);
  EXPECT_NE(log.find("ERR : CCh (204)"), std::string::npos);
}

TEST(CrashEnds, OnATerminalTheBoxWaitsForAKeyAndTheTerminalComesBack) {
  const std::string home = test::MakeTempDir("crash");
  test::PtyProgram p;
  ASSERT_TRUE(p.Start({QOR_CRASHCHECK, "runerror", "204"}, CrashEnv(home), home));
  ASSERT_TRUE(p.WaitFor("[ Press any key to exit ]")) << p.Output();
  EXPECT_NE(p.Output().find("Exception 0CCh at address "), std::string::npos);
  EXPECT_NE(p.Output().find("Fatal Error"), std::string::npos);
  const std::size_t shown = p.Output().size();
  // What comes while the box appears counts as typed before it: a key
  // until the program takes one.
  int code = -1;
  for (int i = 0; i < 20 && code < 0; ++i) {
    p.Send("x");
    code = p.Wait(1);
  }
  EXPECT_EQ(code, 204);
  // The program's screen left, the terminal cooked again.
  EXPECT_NE(p.Output().find("\x1b[?1049l", shown), std::string::npos);
  EXPECT_TRUE(p.Cooked());
  EXPECT_NE(test::ReadHostFile(home + "/QOR.ERR").find("ERR : CCh (204)"), std::string::npos);
}

}  // namespace
}  // namespace qor
