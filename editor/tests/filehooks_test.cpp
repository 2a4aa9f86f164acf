// The file layer's start and end hooks: the input layer made ready once
// and shut down once, the end hook chained before the one it replaced,
// and SIGINT through the break callback.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "core/seams.h"
#include "editor/filehooks.h"
#include "platform/console.h"
#include "shell/base/seams.h"
#include "ui/boxes/syserror.h"

namespace qor {
namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

TEST(EditorFileUnit, InputLayerOnceUntilItsEnd) {
  Calls().clear();
  CoreSeams.Ui.LangText = [](int32_t N) {
    if (N == kSysErrTitleText) Calls().push_back("texts");
    return String("T" + std::to_string(N));
  };
  ShellSeams.Editor.ExitInputLayer = [] { Calls().push_back("previous end"); };
  InitEditorFileUnit();
  ShellSeams.Editor.InitInputLayer();
  ShellSeams.Editor.InitInputLayer();
  EXPECT_EQ(Calls(), std::vector<std::string>{"texts"});
  EXPECT_EQ(PStrView(SysErrorTexts.Title), "T857");
  EXPECT_EQ(InputLayerReady, 1);
  // The end: the texts go, then the end hook replaced; a second end
  // shuts nothing down again.
  ShellSeams.Editor.ExitInputLayer();
  EXPECT_EQ(SysErrorTexts.Title, nullptr);
  EXPECT_EQ(InputLayerReady, 0);
  ShellSeams.Editor.ExitInputLayer();
  // A restart makes the layer ready again.
  ShellSeams.Editor.InitInputLayer();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"texts", "previous end", "previous end", "texts"}));
  DoneSysErrStrings();
}

TEST(EditorFileUnit, BreakSignalSetsTheFlag) {
  os::InstallEndRequest();
  InitEditorFileUnit();
  EXPECT_EQ(os::CurrentBreakHandler(), &BreakHook);
  os::CtrlBreakFlag = 0;
  std::raise(SIGINT);
  EXPECT_EQ(os::CtrlBreakFlag, 1);
  EXPECT_EQ(os::EndRequest(), 0);
  os::ResetEndRequest();
  EXPECT_EQ(os::CurrentBreakHandler(), nullptr);
}

}  // namespace
}  // namespace qor
