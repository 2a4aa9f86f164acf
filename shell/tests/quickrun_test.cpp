// The quick-run file: the section Ctrl+Shift+Fn finds, its script (the
// mode's own with its cd line, the parameter, the cleaning up, the
// status), and the busy indicator.
#include "shell/running/quickrun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/streams.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "shell/gadgets/busyindicator.h"
#include "shell/running/running.h"
#include "shell/tests/cmdfileskit.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

class QuickRunTest : public test::CmdFilesTest {
 protected:
  void SetUp() override {
    CmdFilesTest::SetUp();
    mkdir((Dir + "/work").c_str(), 0755);
    LfnChDir("D:\\work");
  }
  // The script section Number writes, after "#!/bin/sh" and its trap; "-"
  // when there is none.
  std::vector<std::string> Section(int32_t Number, String* Command = nullptr) {
    String command;
    if (!QuickRun(Number, command)) return {"-"};
    if (Command) *Command = command;
    const std::string prefix = "/bin/sh ";
    EXPECT_EQ(command.view().substr(0, prefix.size()), prefix);
    std::string program;
    const std::string host(command.view().substr(prefix.size()));
    EXPECT_EQ(os::HostToProgramPath(host, program), 0);
    std::vector<std::string> lines = Lines(program);
    EXPECT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.empty() ? "" : lines.front(), "#!/bin/sh");
    return lines.size() < 2 ? lines : std::vector<std::string>(lines.begin() + 2, lines.end());
  }
};

TEST_F(QuickRunTest, CtrlShiftFnRunsItsSectionAndTheScriptCleansUpAfterItself) {
  Put(Home + "/qor.xrn",
      "; quick runs\n"
      ">1 ; one\n"
      "echo one\n"
      "> 3   ; the third\n"
      "  " + Rec + " \"$$@\"\n"
      "; not a command\n"
      "exit 3\n"
      ">[4\n"
      "pwd > out.txt\n");
  Put(Dir + "/z.0", "");
  Put(Dir + "/z.1", "");
  test::PanelReply().ActiveList = "D:\\z.0";
  test::PanelReply().PassiveList = "D:\\z.1";
  Key(10, os::PcKey::F3, os::kModCtrl | os::kModShift);
  Run(100);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{Dir + "/z.0", Dir + "/z.1"}));
  EXPECT_EQ(RunState.LastCode, 3);
  EXPECT_FALSE(Exists(Dir + "/z.0") || Exists(Dir + "/z.1"));
  // A mode's script of its own changes into the current directory first
  // and is gone afterwards.
  Key(10, os::PcKey::F4, os::kModCtrl | os::kModShift);
  Run(100);
  EXPECT_EQ(test::ReadHostFile(Dir + "/work/out.txt"), Dir + "/work\n");
  EXPECT_EQ(test::HostDirNames(Dir + "/swap"), std::vector<std::string>{});
  // A section the file does not have runs nothing.
  Key(10, os::PcKey::F2, os::kModCtrl | os::kModShift);
  Run(100);
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(QuickRunTest, TheScriptOfASectionAndItsParameter) {
  Put(Home + "/qor.xrn",
      ">[3\n"
      "echo !.! ; and more\n"
      ">5\n"
      "<=default  words\n"
      "<  Which?\n"
      "echo %3 $3\n"
      ">6\n"
      "echo home\n");
  test::PanelReply().ActiveFile = "D:\\A.TXT";
  String command;
  const std::vector<std::string> own = {"set -- - -", "cd -- " + Dir + "/work || exit 1", "echo A.TXT ; and more"};
  EXPECT_EQ(Section(3, &command), own);
  EXPECT_EQ(command, "/bin/sh " + Dir + "/swap/z1.sh");
  EXPECT_EQ(Section(3, &command), own);
  EXPECT_EQ(command, "/bin/sh " + Dir + "/swap/z2.sh");
  // The preset as it was written; Esc runs nothing.
  Key(10, os::PcKey::Enter);
  EXPECT_EQ(Section(5), (std::vector<std::string>{"set -- - - default words", "echo \"$3\" $3"}));
  Key(10, os::PcKey::Esc);
  EXPECT_EQ(Section(5), std::vector<std::string>{"-"});
  EXPECT_EQ(Section(7), std::vector<std::string>{"-"});
  // The current directory's file first, when the user may trust it.
  Put(Dir + "/work/qor.xrn", ">6\necho local\n");
  EXPECT_EQ(Section(6), (std::vector<std::string>{"set -- - -", "echo local"}));
  Put(Dir + "/work/qor.xrn", ">6\necho local\n", 0666);
  EXPECT_EQ(Section(6), (std::vector<std::string>{"set -- - -", "echo home"}));
  std::remove((Home + "/qor.xrn").c_str());
  std::remove((Dir + "/work/qor.xrn").c_str());
  EXPECT_EQ(Section(6), std::vector<std::string>{"-"});
}

TEST_F(QuickRunTest, TheBatchFormsOfTheArgumentsReachTheShell) {
  // %1 and %2 are the panels' list files, %3 on the parameter's words, %%
  // one %; in quotes of their own they stay one word.
  Put(Home + "/qor.xrn", ">2\n" + Rec + " %3 '%4' \"%1\" 100%% %9\n");
  Put(Dir + "/list 0", "");
  test::PanelReply().ActiveList = "D:\\list 0";
  Key(10, os::PcKey::F2, os::kModCtrl | os::kModShift);
  Type(40, "a*b c$HOME");
  Key(80, os::PcKey::Enter);
  Run(200);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"a*b", "c$HOME", Dir + "/list 0", "100%", ""}));
}

TEST_F(QuickRunTest, TheBusyIndicatorTurnsOnlyWhenTheSettingsAskForIt) {
  auto* busy = static_cast<TBusyIndicator*>(CreateBusyIndicator(App->GetExtent()));
  App->Insert(busy);
  EXPECT_EQ(busy->GetBounds(), TRect(79, 0, 80, 1));
  std::set<std::string> turns;
  Watch([&] {
    if (busy->State & sfVisible) turns.insert(Glyphs(79, 1, 1));
  });
  Run(300);
  EXPECT_TRUE(turns.empty());
  InterfaceSetup.Options &= ~(1u << 30);
  Run(300);
  EXPECT_EQ(turns, (std::set<std::string>{"|", "/", "-", "\\"}));
  EXPECT_EQ(busy->Origin, (TPoint{79, 1}));
  AppState.UserScreenShown = true;
  const uint8_t counter = busy->Counter;
  Run(300);
  EXPECT_EQ(busy->Counter, counter);
  AppState.UserScreenShown = false;
  // Stored and loaded, it turns again.
  Local<TMemoryStream> s;
  s.Put(busy);
  s.Seek(0);
  Owned<TBaseObject> loaded(s.Get());
  ASSERT_TRUE(IsExactly<TBusyIndicator>(loaded.get()));
  EXPECT_EQ(static_cast<TBusyIndicator*>(loaded.get())->TimerInterval, 36u);
}

}  // namespace
}  // namespace qor
