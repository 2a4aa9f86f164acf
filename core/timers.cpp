/*
 * Measures time on a counter that starts again at 0 after a day. NewTimer stores a start and an
 * end that may lie past the wrap; the timer checks compare these with the current count. The
 * delayed message is one such timer, kept in gDelayed, and it goes out only when
 * CheckScheduledMessage is called after its time has come. The key functions work through hooks in
 * CoreSeams.Ui and test each for null before calling it.
 */
#include "core/timers.h"

#include <algorithm>

#include "core/seams.h"
#include "platform/clock.h"
#include "platform/keycodes.h"

namespace qor {


namespace {

struct DelayedMessage {
  TEventTimer Timer;
  uint32_t What = 0;
  uint32_t Command = 0;
  bool Armed = false;
};
DelayedMessage gDelayed;

}  // namespace

int32_t TimerCounter() { return static_cast<int32_t>(os::Clock().MonotonicMs() % kMsPerDay); }

void NewTimer(TEventTimer& T, int32_t Ms) {
  T.Start = TimerCounter();
  T.Expire = T.Start + std::min(Ms, kMsPerDay);
}

void NewTimerSecs(TEventTimer& T, int32_t Secs) { NewTimer(T, SecsToMs(Secs)); }

int32_t SecsToMs(int32_t Secs) {
  const int64_t ms = int64_t{Secs} * 1675 / 92 * 60;
  return static_cast<int32_t>(std::clamp<int64_t>(ms, -kMsPerDay, kMsPerDay));
}

int32_t MsToSecs(int32_t Ms) { return static_cast<int32_t>((int64_t{Ms} + 9) * 92 / 1675 / 60); }

bool TimerExpired(const TEventTimer& T) {
  const int32_t now = TimerCounter();
  // A count below Start means the counter has wrapped, so a day is added: Start 86399000 with 2000
  // ms gives Expire 86401000, which is passed at count 1001.
  return now > T.Expire || (now < T.Start && now + kMsPerDay > T.Expire);
}

int32_t ElapsedMs(const TEventTimer& T) {
  const int32_t now = TimerCounter();
  return now >= T.Start ? now - T.Start : kMsPerDay - T.Start + now;
}

int32_t ElapsedSecs(const TEventTimer& T) { return MsToSecs(ElapsedMs(T)); }

int32_t TimerRemainingMs(const TEventTimer& T) {
  // The 1 matches the strict comparison in TimerExpired: a 500 ms timer has 501 ms left when just
  // set.
  const int64_t left = int64_t{T.Expire} - T.Start + 1 - ElapsedMs(T);
  return static_cast<int32_t>(std::clamp<int64_t>(left, 0, kMsPerDay));
}

void DelayMs(int32_t Ms) {
  if (Ms <= 0) return;
  const int32_t ms = std::min(Ms, kMsPerDay);
  TEventTimer t;
  NewTimer(t, ms);
  while (!TimerExpired(t)) os::Clock().Sleep(std::max(1, ms - ElapsedMs(t) + 1));
}

void SleepMs(int32_t Ms) { os::Clock().Sleep(Ms); }

void ScheduleAppMessage(int32_t Ms, uint32_t What, uint32_t Command) {
  NewTimer(gDelayed.Timer, Ms);
  gDelayed.What = What;
  gDelayed.Command = Command;
  gDelayed.Armed = true;
}

void CheckScheduledMessage() {
  if (!gDelayed.Armed || !TimerExpired(gDelayed.Timer)) return;
  // Disarmed before the call, so that a new message armed by the receiver is not wiped out
  // afterwards.
  gDelayed.Armed = false;
  if (CoreSeams.Ui.AppMessage) CoreSeams.Ui.AppMessage(gDelayed.What, gDelayed.Command);
}

void CancelScheduledMessage() { gDelayed.Armed = false; }

int32_t ScheduledMessageDueMs() { return gDelayed.Armed ? TimerRemainingMs(gDelayed.Timer) : -1; }

bool KeyPressed() { return CoreSeams.Ui.KeyPeek && CoreSeams.Ui.KeyPeek(); }

void WaitKey() {
  if (!CoreSeams.Ui.KeyPeek) return;
  do {
    if (CoreSeams.Ui.SysErrorIdle) CoreSeams.Ui.SysErrorIdle();
  } while (!CoreSeams.Ui.KeyPeek());
  if (CoreSeams.Ui.KeyDiscard) CoreSeams.Ui.KeyDiscard();
}

bool EscPressed() { return CoreSeams.Ui.AppIdleEventKey && CoreSeams.Ui.AppIdleEventKey() == os::kbEsc; }

}  // namespace qor
