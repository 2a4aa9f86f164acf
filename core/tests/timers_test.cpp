/*
 * Drives timers, delays, the scheduled message and the key waits from a virtual clock, so that
 * time moves only when a test or a delay advances it. The user interface is replaced by function
 * hooks in CoreSeams, and the lambdas put there capture nothing but record into file-level
 * variables. The reset hook sets the clock back, drops a pending message and clears those hooks.
 */
#include "core/timers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/seams.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

// The platform layer is handed a pointer to this object, so it must outlive the single tests.
os::VirtualClock gClock;

const bool kReset = (test::OnEachTest([] {
                       gClock = os::VirtualClock();
                       os::SetClock(&gClock);
                       CancelScheduledMessage();
                       CoreSeams.Ui.KeyPeek = nullptr;
                       CoreSeams.Ui.KeyDiscard = nullptr;
                       CoreSeams.Ui.SysErrorIdle = nullptr;
                       CoreSeams.Ui.AppIdleEventKey = nullptr;
                       CoreSeams.Ui.AppMessage = nullptr;
                     }),
                     true);

TEST(Timers, CounterWrapsDaily) {
  gClock.Advance(3LL * kMsPerDay + 5);
  EXPECT_EQ(TimerCounter(), 5);
}

TEST(Timers, ExpiryAcrossTheDailyWrap) {
  gClock.Advance(kMsPerDay - 100);
  TEventTimer t;
  NewTimer(t, 120);
  // Elapsed time -> expired: the end lies 20 ms after the wrap.
  const std::pair<int, bool> steps[] = {{50, false}, {70, false}, {1, true}, {100, true}};
  int elapsed = 0;
  for (auto [step, expired] : steps) {
    gClock.Advance(step);
    elapsed += step;
    EXPECT_EQ(TimerExpired(t), expired) << elapsed << " ms";
    EXPECT_EQ(ElapsedMs(t), elapsed);
  }
}

TEST(Timers, DurationsAreCappedAtOneDay) {
  TEventTimer t;
  NewTimer(t, 2 * kMsPerDay);
  EXPECT_EQ(t.Expire - t.Start, kMsPerDay);
  gClock.Advance(kMsPerDay / 2);
  EXPECT_FALSE(TimerExpired(t));
}

TEST(Timers, TimerSeconds) {
  // A second here is longer than 1000 ms, and the two directions do not round alike: one second
  // becomes 1080 ms, yet elapsed time reads as 1 only from 1084 ms on.
  EXPECT_EQ(SecsToMs(1), 1080);
  EXPECT_EQ(SecsToMs(10), 10920);
  // 2000000 x 1675 no longer fits 32 bits; the day cap still applies.
  EXPECT_EQ(SecsToMs(2000000), kMsPerDay);
  EXPECT_EQ(SecsToMs(80000), kMsPerDay);
  EXPECT_EQ(MsToSecs(kMsPerDay), 79092);

  TEventTimer t;
  NewTimer(t, 5000);
  gClock.Advance(1083);
  EXPECT_EQ(ElapsedSecs(t), 0);
  gClock.Advance(1);
  EXPECT_EQ(ElapsedSecs(t), 1);

  NewTimerSecs(t, 10);
  EXPECT_EQ(t.Expire - t.Start, 10920);
}

TEST(Timers, DelayWaitsOnTheClock) {
  DelayMs(0);
  DelayMs(-5);
  EXPECT_EQ(gClock.MonotonicMs(), 0);
  DelayMs(250);
  EXPECT_EQ(gClock.MonotonicMs(), 251);  // the timer runs out once the counter passes its end
  SleepMs(40);
  EXPECT_EQ(gClock.MonotonicMs(), 291);
}

std::vector<std::pair<uint32_t, uint32_t>> gSent;

TEST(Timers, DelayedMessageIsSentOnceAndReplacedByRearming) {
  gSent.clear();
  CoreSeams.Ui.AppMessage = [](uint32_t What, uint32_t Command) { gSent.emplace_back(What, Command); };
  ScheduleAppMessage(100, 0x100, 11);
  gClock.Advance(60);
  ScheduleAppMessage(100, 0x200, 22);  // replaces the first
  // At 120 ms the first message would have been due, so silence here shows that it was dropped.
  // The second was set at 60 and goes out at 161, just past its end.
  gClock.Advance(60);
  CheckScheduledMessage();
  EXPECT_TRUE(gSent.empty());
  gClock.Advance(41);
  CheckScheduledMessage();
  CheckScheduledMessage();
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], std::make_pair(0x200u, 22u));
}

int gPeeks, gIdles, gDiscards;

TEST(Timers, KeyWaits) {
  EXPECT_FALSE(KeyPressed());
  WaitKey();  // no keyboard hooked in: returns
  EXPECT_FALSE(EscPressed());

  gPeeks = gIdles = gDiscards = 0;
  // The third peek reports a key. The idle hook runs once for each peek, including the successful
  // one, and the key is then discarded exactly once.
  CoreSeams.Ui.KeyPeek = [] { return ++gPeeks >= 3; };
  CoreSeams.Ui.SysErrorIdle = [] { ++gIdles; };
  CoreSeams.Ui.KeyDiscard = [] { ++gDiscards; };
  WaitKey();
  EXPECT_EQ(gPeeks, 3);
  EXPECT_EQ(gIdles, 3);
  EXPECT_EQ(gDiscards, 1);
  EXPECT_TRUE(KeyPressed());

  // Escape is detected through the key that the idle hook returns, not through KeyPeek.
  CoreSeams.Ui.AppIdleEventKey = [] { return os::kbEsc; };
  EXPECT_TRUE(EscPressed());
  CoreSeams.Ui.AppIdleEventKey = [] { return os::kbEnter; };
  EXPECT_FALSE(EscPressed());
}

}  // namespace
}  // namespace qor
