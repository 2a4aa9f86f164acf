// Timers and delays.
//
// The program has one thread and no system timers: whatever happens after
// a while compares the millisecond counter with a TEventTimer during the
// event loop's idle processing. The counter is the clock's monotonic count
// taken modulo one day, so it wraps exactly where the timers expect it to.
// Every duration is capped at one day; a timer is seen to expire while
// less than a day has passed since it was set (a full day looks like no
// time at all on the wrapped counter).
//
// Timer seconds are the program's own unit: Secs x 1675 div 92 x 60 ms,
// about 1.09 s (1 gives 1080 ms, 10 give 10920 ms).
#pragma once

#include <cstdint>

namespace qor {

inline constexpr int32_t kMsPerDay = 86400000;

struct TEventTimer {
  int32_t Start = 0;   // counter value when set
  int32_t Expire = 0;  // Start + duration
};

// The millisecond counter the timers run on: 0 .. kMsPerDay - 1.
int32_t TimerCounter();

void NewTimer(TEventTimer& T, int32_t Ms);
void NewTimerSecs(TEventTimer& T, int32_t Secs);
// Timer seconds to milliseconds, capped at one day.
int32_t SecsToMs(int32_t Secs);
// (Ms + 9) x 92 div 1675 div 60.
int32_t MsToSecs(int32_t Ms);
// The counter has passed T.Expire, also across the daily wrap.
bool TimerExpired(const TEventTimer& T);
int32_t ElapsedMs(const TEventTimer& T);
int32_t ElapsedSecs(const TEventTimer& T);
// The milliseconds until TimerExpired(T) holds; 0 once it does.
int32_t TimerRemainingMs(const TEventTimer& T);

// Waits Ms milliseconds (capped at one day) on a timer; nothing for Ms <= 0.
// The wait steps through the clock, so a virtual clock moves on with it.
void DelayMs(int32_t Ms);
// Gives the processor away for Ms milliseconds.
void SleepMs(int32_t Ms);

// The one delayed application message: after Ms the idle processing sends
// an event of class What with Command and no info pointer to the
// application, once. Arming again replaces a pending message.
void ScheduleAppMessage(int32_t Ms, uint32_t What, uint32_t Command);
// The idle processing's check: an armed message whose time has come is
// disarmed and sent.
void CheckScheduledMessage();
// Disarms the delayed message (the state at start).
void CancelScheduledMessage();
// The milliseconds until the armed message is due (0: it is); -1 when
// none is armed.
int32_t ScheduledMessageDueMs();

// The keyboard waits used outside the event loop; they reach the keyboard
// and the application through the user interface's seams (CoreSeams.Ui,
// core/seams.h) and do nothing while those are not there.
bool KeyPressed();
// Until a key is waiting: the system-error idle hook, then the peek. The
// key is read and dropped. Returns at once while no keyboard is hooked in.
void WaitKey();
// Runs the application's idle operation, takes one event; true only for
// the key Esc (os::kbEsc).
bool EscPressed();

}  // namespace qor
