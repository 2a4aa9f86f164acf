#include "core/timers.h"

#include <algorithm>

#include "platform/clock.h"

namespace qor {

int32_t TimerCounter() { return static_cast<int32_t>(os::Clock().MonotonicMs() % kMsPerDay); }

void NewTimer(TEventTimer& T, int32_t Ms) {
  T.Start = TimerCounter();
  T.Expire = T.Start + std::min(Ms, kMsPerDay);
}

int32_t SecsToMs(int32_t Secs) {
  const int64_t ms = int64_t{Secs} * 1675 / 92 * 60;
  return static_cast<int32_t>(std::clamp<int64_t>(ms, -kMsPerDay, kMsPerDay));
}

bool TimerExpired(const TEventTimer& T) {
  const int32_t now = TimerCounter();
  return now > T.Expire || (now < T.Start && now + kMsPerDay > T.Expire);
}

}  // namespace qor
