#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/progutil.h"
#include "core/regexp.h"
#include "games/cpuinfo.h"
#include "platform/args.h"
#include "platform/sysinfo.h"
#include "shell/seams.h"
#include "shell/startup.h"

namespace qor {
namespace {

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

const char kFirstLine[] = "Qorvanellis's Dos Tessaroth v3.00.0010v/OS/2. \n";

std::string FullBanner() {
  return std::string(kFirstLine) + CompilerDefines().str() + "\n" + "* " + os::OsName() + " (v" +
         OsVersionStr().str() + ") detected...\n" + "* Process ID = " + std::to_string(os::ProcessId()) +
         " ...\n" + "* PCRE Version " + PcreVersionStr().str() + "\n\n";
}

struct Outcome {
  int Code;
  std::string Out;
  std::string Err;
};

Outcome RunMain(std::vector<std::string> Args) {
  Args.insert(Args.begin(), "qor");
  os::SetProgramArgs(Args);
  ShellSeams.Games.CompilerDefines = &CompilerDefines;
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
  struct Case {
    std::vector<std::string> Args;
    const std::string& Want;
  };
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
  EXPECT_TRUE(std::regex_match(OsVersionStr().str(), std::regex(R"(\d+\.\d+ rev\. \d+)")));
  EXPECT_TRUE(std::regex_match(PcreVersionStr().str(), std::regex(R"(10\.\d+ .+)")));
  EXPECT_TRUE(std::regex_match(CompilerDefines().str(), std::regex(R"(\[DEFINES(/\w+)+\])")));
}

// The tests run without a terminal: the reason on the error stream and
// exit code 1, before anything is written.
TEST(Startup, WithoutATerminalSaysSoAndEnds) {
  const std::string line = "QOR runs in a terminal: standard input and output are not one.\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/QUIET", "file.txt"}}) {
    const Outcome r = RunMain(args);
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, line);
  }
}

}  // namespace
}  // namespace qor
