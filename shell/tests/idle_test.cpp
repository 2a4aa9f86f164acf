// The application's idle work: the idle command after an hour without
// input, the screen savers, the sleep heuristic.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "core/collect.h"
#include "core/timers.h"
#include "platform/keycodes.h"
#include "shell/appevents.h"
#include "shell/base/commands.h"
#include "shell/config/config.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "ui/dialogs/setupdialogs.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using test::AppTest;
using test::ExecutedCommands;

// A little over the hour of timer seconds (about 3933 s) the idle command
// waits for.
constexpr int64_t kIdlePeriodMs = 3940000;

class IdleTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ScreenSaverSetup.Time = "0";
    StartupDefaults.UnLoad |= 0x01;
  }
  // QORIDLE: a command that writes a line into a file each time it runs.
  void SetIdleCommand() {
    Runs_ = test::MakeTempDir("idle") + "/runs";
    os::Environment().Set("QORIDLE", "echo >> " + Runs_);
  }
  int64_t IdleRuns() {
    if (access(Runs_.c_str(), F_OK) != 0) return 0;
    const std::string s = test::ReadHostFile(Runs_);
    return std::count(s.begin(), s.end(), '\n');
  }

 private:
  std::string Runs_;
};

TEST_F(IdleTest, WithoutQoridleTheRunEndsAfterAnHourWithoutInput) {
  Run(kIdlePeriodMs - 20000);
  EXPECT_EQ(App->EndState, 0u);
  Run(40000);
  EXPECT_EQ(App->EndState, cmClose);
}

// The command runs once per hour without input, not on every pass after
// the first hour.
TEST_F(IdleTest, QoridleRunsOncePerIdlePeriod) {
  SetIdleCommand();
  Run(kIdlePeriodMs);
  EXPECT_EQ(IdleRuns(), 1);
  Run(60000);
  EXPECT_EQ(IdleRuns(), 1);
  Run(kIdlePeriodMs);
  EXPECT_EQ(IdleRuns(), 2);
  EXPECT_EQ(App->EndState, 0u);
  // A key starts the hour again.
  Run(kIdlePeriodMs / 2);
  Key(1, os::PcKey::Space);
  Run(kIdlePeriodMs / 2 + 10000);
  EXPECT_EQ(IdleRuns(), 2);
}

TEST_F(IdleTest, NothingRunsWithoutTheSetting) {
  StartupDefaults.UnLoad &= ~0x01;
  Run(2 * kIdlePeriodMs);
  EXPECT_EQ(App->EndState, 0u);
  EXPECT_TRUE(ExecutedCommands().empty());
}

// Command 11051 runs the idle command at once: the run ends.
TEST_F(IdleTest, TheUnloadCommandEndsTheRunAtOnce) {
  StartupDefaults.UnLoad &= ~0x01;
  SetIdleCommand();
  Message(App, evCommand, cmUnload, nullptr);
  Run(100);
  EXPECT_EQ(App->EndState, cmClose);
  EXPECT_EQ(IdleRuns(), 0);
}

// ---------------------------------------------------------------- savers

// The saver views the seam is asked for; each ends at once with Result.
struct SaverLog {
  std::string Letters;
  uint32_t Result = cmCancel;
};
SaverLog& Savers() {
  static SaverLog log;
  return log;
}

struct TestSaver : TView {
  explicit TestSaver(const TRect& R) : TView(R) {}
  uint32_t Execute() override { return Savers().Result; }
};

class SaverTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Savers() = SaverLog();
    ShellSeams.Games.NewScreenSaver = [](char Letter, const TRect& R, int32_t) -> TView* {
      Savers().Letters += Letter;
      return new TestSaver(R);
    };
    ScreenSaverList = new TPStrCollection(4, 4);
    ScreenSaverList->Insert(NewStr("*~M~atrix"));
  }
};

TEST_F(SaverTest, AMoveIntoTheTopRightCellStartsTheSaver) {
  Savers().Result = cmOK;
  Con.Mouse(Con.Now() + 10, 79, 0, os::kMouMove);
  Run(300);
  EXPECT_EQ(Savers().Letters, "M");
  EXPECT_EQ(AppState.CurrentSaver, nullptr);
  // Leaving the corner within the five rounds cancels the start.
  Con.Mouse(Con.Now() + 10, 70, 5, os::kMouMove);
  Con.Mouse(Con.Now() + 20, 79, 0, os::kMouMove);
  Con.Mouse(Con.Now() + 35, 78, 0, os::kMouMove);
  Run(300);
  EXPECT_EQ(Savers().Letters, "M");
  // Without the Mouse setting the corner does nothing.
  ScreenSaverSetup.Mouse = 0;
  Con.Mouse(Con.Now() + 10, 79, 0, os::kMouMove);
  Run(300);
  EXPECT_EQ(Savers().Letters, "M");
}

// After the saver time without input the saver starts; one ended with
// Cancel runs the idle command, which without QORIDLE ends the run.
TEST_F(SaverTest, InactivityStartsTheSaver) {
  ScreenSaverSetup.Time = "1";
  Run(60000);
  EXPECT_EQ(Savers().Letters, "");
  Run(10000);
  EXPECT_EQ(Savers().Letters, "M");
  EXPECT_EQ(App->EndState, cmClose);
}

TEST_F(SaverTest, AnEmptyListOffersTheSetupFirst) {
  ScreenSaverList->FreeAll();
  bool offered = false;
  Watch([&] { offered |= dynamic_cast<TSaverSetupDialog*>(Framework.TopView) != nullptr; });
  Key(50, os::PcKey::Esc);
  RunScreenSaver(ScreenSaverList, -1, true, false, true, false);
  EXPECT_TRUE(offered);
  EXPECT_EQ(Savers().Letters, "");
}

// ---------------------------------------------------------------- sleep heuristic

// With Startup Defaults Slices bit 0x02 the idle passes are counted over a
// window of timer seconds; a busy window (over 100 passes) makes the next
// passes wait for input in long rounds, and any input starts it over.
TEST_F(AppTest, TheSleepHeuristicCountsPassesInWindows) {
  StartupDefaults.Slices |= 0x02;
  EXPECT_EQ(AppState.IdleState, -3);
  App->Idle();
  EXPECT_EQ(AppState.IdleState, 0);
  for (int i = 0; i < 150; ++i) {
    App->Idle();
    Con.Clock().Advance(20);
  }
  EXPECT_EQ(AppState.IdleState, 150);
  Con.Clock().Advance(5460);  // the first window ends
  App->Idle();
  EXPECT_EQ(AppState.IdleState, -1);
  // The long round waits for input up to 1080 ms, then pauses 2 ms.
  const int64_t before = Con.Now();
  App->Idle();
  EXPECT_GE(Con.Now() - before, 1080);
  EXPECT_EQ(AppState.IdleState, -1);
  Key(500, os::PcKey::A);
  const int64_t keyAt = Con.Now() + 500;
  App->Idle();
  EXPECT_EQ(Con.Now(), keyAt);
  EXPECT_EQ(AppState.QueueCount, 1);  // the key waits in the queue
  TEvent e;
  App->GetEvent(e);
  EXPECT_EQ(e.What, evKeyDown);
  EXPECT_EQ(AppState.IdleState, -2);
  // A quiet window of few passes starts the count again.
  Con.Clock().Advance(3300);
  App->Idle();
  EXPECT_EQ(AppState.IdleState, 0);
  for (int i = 0; i < 10; ++i) App->Idle();
  Con.Clock().Advance(3300);
  App->Idle();
  EXPECT_EQ(AppState.IdleState, 0);
}

// A long operation's look for Esc runs the idle work and takes a key that
// is there, but never waits for one: the clock stands while nothing comes.
TEST_F(AppTest, TheLookForEscDoesNotWait) {
  const int64_t before = Con.Now();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(EscPressed());
  EXPECT_LT(Con.Now() - before, 100) << "no wait for the next timer";
  Key(0, os::PcKey::Esc);
  EXPECT_TRUE(EscPressed());
}

}  // namespace
}  // namespace qor
