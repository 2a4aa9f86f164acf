// The watch list of changed files with editor views on real files, and
// the notice of a changed file to the application's views.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/save.h"
#include "editor/tests/filekit.h"
#include "editor/watch.h"
#include "shell/base/seams.h"
#include "ui/views/callbackview.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

// An editor view that writes down the commands it gets.
class Watching : public TEditor {
 public:
  Watching(std::string_view Name, std::vector<std::string>* ALog, std::string AWho)
      : TEditor(TRect(0, 0, 40, 10), nullptr, nullptr, Name), Log(ALog), Who(std::move(AWho)) {}
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand) Log->push_back(Who + ":" + std::to_string(E.Message.Command));
    TEditor::HandleEvent(E);
  }
  std::vector<std::string>* Log;
  std::string Who;
};

class WatchList : public test::EditorFiles {
 protected:
  void SetUp() override {
    EditorFiles::SetUp();
    InitWatchList(2);
  }
  Watching* View(std::string_view Name, std::string Who) {
    auto* v = new Watching("T:\\" + std::string(Name), &Log, std::move(Who));
    EditorHooks.WatchFile(*v);
    return v;
  }
  std::vector<std::string> Log;
};

using V = std::vector<std::string>;

TEST_F(WatchList, TwoEditorsOnOneFile) {
  Put("f", "one");
  Owned<Watching> a(View("f", "a")), b(View("f", "b"));
  ASSERT_EQ(WatchedFiles->Count, 1);
  a->InsertLine(-1, "line");
  ASSERT_EQ(a->Save(true, true, false, false), 10u);
  EXPECT_EQ(Log, (V{"b:12207"})) << "the writer is not told";
  // A change that keeps the size goes unseen; one that does not is seen
  // by both.
  Log.clear();
  Put("f", "LINE");
  CheckWatchedFiles(nullptr);
  EXPECT_TRUE(Log.empty());
  Put("f", "longer");
  WatchTick();
  std::sort(Log.begin(), Log.end());  // the views go by their identity
  EXPECT_EQ(Log, (V{"a:12207", "b:12207"}));
}

TEST_F(WatchList, RegistrationsByViewAndName) {
  Put("f", "x");
  Owned<Watching> a(View("f", "a"));
  WatchFile(a.get(), "T:\\f");
  ASSERT_EQ(WatchedFiles->Count, 1);
  EXPECT_EQ(WatchedFiles->Find("T:\\f")->WatchViews->Count, 1) << "one registration however often";
  WatchFile(nullptr, "T:\\f");
  WatchFile(a.get(), "");
  EXPECT_EQ(WatchedFiles->Count, 1);
  UnwatchFile(a.get(), "T:\\f");
  EXPECT_EQ(WatchedFiles->Count, 0) << "an entry without views goes";
  // A view that ends leaves every entry it was on, also under an old name.
  Owned<Watching> b(View("f", "b"));
  WatchFile(b.get(), "T:\\g");
  EXPECT_EQ(WatchedFiles->Count, 2);
  b.reset();
  EXPECT_EQ(WatchedFiles->Count, 0);
}

TEST_F(WatchList, DeletedAndCreatedAgain) {
  Put("f", "x");
  Owned<Watching> a(View("f", "a"));
  unlink(Host("f").c_str());
  CheckWatchedFiles(nullptr);
  CheckWatchedFiles(nullptr);
  EXPECT_EQ(Log, (V{"a:12207"})) << "gone counts as a change once";
  Put("f", "x");
  CheckWatchedFiles(nullptr);
  EXPECT_EQ(Log, (V{"a:12207", "a:12207"}));
}

TEST_F(WatchList, AModalViewDefersTheNotice) {
  Put("f", "x");
  Owned<Watching> a(View("f", "a"));
  Put("f", "xy");
  TView modal(TRect(0, 0, 10, 5));
  modal.State |= sfModal;
  Framework.TopView = &modal;
  WatchTick();
  EXPECT_TRUE(Log.empty());
  Framework.TopView = nullptr;
  // A tick while a check runs does nothing either.
  EnterWatchCheck();
  WatchTick();
  EXPECT_TRUE(Log.empty());
  LeaveWatchCheck();
  WatchTick();
  EXPECT_EQ(Log, (V{"a:12207"}));
}

TEST_F(WatchList, TheTimerTicksAndStartsAgain) {
  ASSERT_NE(Framework.WatchView, nullptr);
  EXPECT_EQ(Framework.WatchView->TimerInterval, static_cast<uint32_t>(SecsToMs(2)));
  // The application's start after an earlier run: the timer in the
  // framework's list again, with the new period.
  Framework.TimerViews.clear();
  ShellSeams.Editor.RestartFileWatch(5);
  EXPECT_EQ(Framework.WatchView->TimerInterval, static_cast<uint32_t>(SecsToMs(5)));
  EXPECT_EQ(Framework.TimerViews, (std::vector<TView*>{Framework.WatchView}));
  Put("f", "x");
  Owned<Watching> a(View("f", "a"));
  Put("f", "xy");
  Framework.WatchView->Update();
  EXPECT_EQ(Log, (V{"a:12207"}));
}

// Views of the application that write down what they are offered.
class Offered : public TView {
 public:
  explicit Offered(std::vector<std::string>* ALog) : TView(TRect(0, 0, 1, 1)), Log(ALog) {}
  void HandleEvent(TEvent& E) override {
    if (E.What != evCommand) return;
    const auto* dir = static_cast<const String*>(E.Message.InfoPtr);
    Log->push_back(std::to_string(E.Message.Command) + (dir ? " " + dir->str() : ""));
  }
  std::vector<std::string>* Log;
};

TEST_F(WatchList, AChangedFileIsOfferedToTheApplicationsViews) {
  Owned<TGroup> app(new TGroup(TRect(0, 0, 80, 25)));
  Framework.Application = app.get();
  std::vector<std::string> first, second;
  app->Insert(new Offered(&first));
  app->Insert(new Offered(&second));
  BroadcastFileChanged("T:\\DIR\\NAME.TXT");
  // 169 goes out as 3038, as the application's messages send it.
  const V want = {"10004 T:\\DIR\\", "3038 T:\\DIR\\", "10005", "10007 T:\\DIR\\"};
  EXPECT_EQ(first, want);
  EXPECT_EQ(second, want);
  Framework.Application = nullptr;
}

}  // namespace
}  // namespace qor
