// Hostile file names end to end: put into the commands of an association,
// a user-menu item and a quick-run section, and completed into the command
// line, each reaches the recording program through the real /bin/sh as
// exactly its bytes, and nothing it holds runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/progfiles.h"
#include "platform/cp866.h"
#include "platform/fs.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "shell/host/startstate.h"
#include "shell/running/running.h"
#include "shell/running/usermenu.h"
#include "shell/tests/cmdfileskit.h"
#include "ui/screen/drivers.h"

namespace qor {
namespace {

const std::string kNames[] = {
    "a;touch pwned", "a&touch pwned&", "a|touch pwned", "a>pwned", "$(touch pwned)", "`touch pwned`",
    "it's", "say \"hi\"", "back\\slash", "two\nlines", "*", "-rf", "EOF", "x\nEOF\ntouch pwned",
    "\xe4\xb8\xad $(touch pwned)",  // outside code page 866
    "x\xc2\xa4y",                   // the escape character itself
    "\xff",                         // not UTF-8
};

// After the recorder's line (the name in a word, in "...", in $(...) and
// in backquotes), the name alone on a line of a here-document.
const char* const kCommands[] = {"cat >out <<EOF", "!", "EOF"};

class HostileNames : public test::CmdFilesTest {
 protected:
  // The names' files (name + ".q"), each with its program path.
  void SetUp() override {
    CmdFilesTest::SetUp();
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      Put(Dir + "/" + kNames[i] + ".q", "");
      std::string program;
      ASSERT_EQ(os::HostToProgramPath(Dir + "/" + kNames[i] + ".q", program), 0) << kNames[i];
      Programs.push_back(program);
    }
  }
  // The commands of every way, the recorder first.
  std::string Commands(const std::string& Indent = "") const {
    std::string s = Indent + Rec + " !.! \"!.!\" \"$(printf %s !.!)\" \"`printf %s !.!`\"\n";
    for (const char* c : kCommands) s += Indent + c + "\n";
    return s;
  }
  // After a run for name I: the recorder got it four times (a leading
  // "-" gets "./" where it begins a word), the document holds it, and
  // nothing else ran.
  void Check(std::size_t I, const char* Way) {
    const std::string n = kNames[I] + ".q", w = n[0] == '-' ? "./" + n : n;
    EXPECT_EQ(Recorded(), (std::vector<std::string>{w, w, w, w})) << Way << ": " << kNames[I];
    EXPECT_EQ(test::ReadHostFile(Dir + "/out"), kNames[I] + "\n") << Way << ": " << kNames[I];
    std::remove((Dir + "/out").c_str());
    EXPECT_FALSE(Exists(Dir + "/pwned")) << Way << ": " << kNames[I];
  }
  std::vector<std::string> Programs;
};

TEST_F(HostileNames, ThroughAnAssociationAUserMenuItemAndAQuickRunSection) {
  Put(Home + "/qor.ext", "q {\n" + Commands("  ") + "}\n");
  Put(Home + "/qor.mnu", ">1 Hostile\n" + Commands());
  Put(Home + "/qor.xrn", ">1\n" + Commands());
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    test::PanelReply().ActiveFile = Programs[i];
    EXPECT_TRUE(ExecFile(Programs[i], true)) << kNames[i];
    Check(i, "association");
    Key(20, os::PcKey::Enter);
    Message(App, evCommand, cmUserMenu, nullptr);
    Check(i, "user menu");
    Key(10, os::PcKey::F1, os::kModCtrl | os::kModShift);
    Run(100);
    Check(i, "quick run");
  }
}

TEST_F(HostileNames, CompletedIntoTheCommandLineOpenQuotesIncluded) {
  ASSERT_NE(CmdLine(), nullptr);
  DriverSettings.NameCompNPHotkeys = 6;
  UiSettings.NameCompOptions = 0;
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    // Each name alone in a directory, whose host path is typed.
    const std::string dir = Dir + "/n" + std::to_string(i);
    mkdir(dir.c_str(), 0700);
    const std::string file = dir + "/" + kNames[i] + ".q";
    Put(file, "");
    for (const char* quote : {"", "\"", "'"}) {
      const std::string typed = Rec + " " + quote + dir + "/";
      CmdLineText = os::Utf8ToCp866(typed);
      CmdLine()->CurPos = static_cast<uint16_t>(CmdLineText.size());
      Key(10, os::PcKey::Tab);
      Key(30, os::PcKey::Tab);
      Run(200);
      // The user closes the quote.
      CmdLineText += quote;
      EXPECT_TRUE(ExecCommandLine()) << kNames[i] << quote;
      EXPECT_EQ(Recorded(), std::vector<std::string>{file}) << kNames[i] << " " << quote;
      EXPECT_FALSE(Exists(Dir + "/pwned")) << kNames[i] << quote;
    }
  }
}

TEST_F(HostileNames, TypedEscapesThatNameNoBytesStayAsTyped) {
  // ¤41 would be "A" and ¤ff is no escape: both are what they show; ¤FF
  // is the byte.
  CmdLineText = os::Utf8ToCp866(Rec + " ¤41 ¤ff ¤FF ¤ '¤{4E2D}'");
  EXPECT_TRUE(ExecCommandLine());
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"¤41", "¤ff", "\xff", "¤", "\xe4\xb8\xad"}));
}

TEST_F(HostileNames, AQuickRunWhosePathsTheProgramCannotSpellRunsAsWritten) {
  // The swap and the current directory under a name code page 866 has no
  // letter for: the script's own name, and the cd line of a mode's script.
  const std::string home = Dir + "/\xe5\xae\xb6";
  mkdir(home.c_str(), 0700);
  std::string program;
  ASSERT_EQ(os::HostToProgramPath(home, program), 0);
  SwapDir = program + "\\";
  TempBatName = program + "\\z0.bat";
  LfnChDir(program);
  Put(Home + "/qor.xrn", ">1\n" + Rec + " plain\n>[2\n" + Rec + " \"$(pwd)\"\n");
  Key(10, os::PcKey::F1, os::kModCtrl | os::kModShift);
  Run(100);
  EXPECT_EQ(Recorded(), std::vector<std::string>{"plain"});
  Key(10, os::PcKey::F2, os::kModCtrl | os::kModShift);
  Run(100);
  EXPECT_EQ(Recorded(), std::vector<std::string>{home});
}

TEST_F(HostileNames, AValueThatCannotGoInRunsNothingAndSaysWhichLine) {
  // Inside $((...)) no form carries a name.
  Put(Home + "/qor.xrn", ">1\n" + Rec + " first\n" + Rec + " $((!.!))\n");
  test::PanelReply().ActiveFile = Programs[0];
  bool said = false;
  Watch([&] { said |= Shows("$((!.!))"); });
  Key(10, os::PcKey::F1, os::kModCtrl | os::kModShift);
  Key(50, os::PcKey::Enter);
  Run(100);
  EXPECT_TRUE(said);
  EXPECT_TRUE(Recorded().empty());
}

}  // namespace
}  // namespace qor
