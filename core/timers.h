// Timers on the millisecond counter.
//
// The program has one thread and no system timers: whatever happens after
// a while compares the millisecond counter with a TEventTimer during the
// event loop's idle processing. The counter is the clock's monotonic count
// taken modulo one day, so it wraps exactly where the timers expect it to.
// Every duration is capped at one day.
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
// Timer seconds to milliseconds, capped at one day.
int32_t SecsToMs(int32_t Secs);
// The counter has passed T.Expire, also across the daily wrap.
bool TimerExpired(const TEventTimer& T);

}  // namespace qor
