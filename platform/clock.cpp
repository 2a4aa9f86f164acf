/*
 * Supplies the program's time through one replaceable source, gClock, which starts as the host's
 * clocks. Clock() looks it up at each call, so a clock put in by SetClock serves the next caller
 * at once. The virtual clock derives its calendar from its millisecond count, so both move
 * together when it is advanced.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace qor::os {
namespace {

class RealClock : public ClockSource {
 public:
  int64_t MonotonicMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  LocalDateTime Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    // tm counts years from 1900 and months from 0; nanoseconds / 10000000 gives hundredths.
    return LocalDateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday,
                         t.tm_hour, t.tm_min, t.tm_sec,
                         static_cast<int>(ts.tv_nsec / 10000000)};
  }
  void Sleep(int64_t Ms) override {
    if (Ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
  }
};

RealClock gReal;
ClockSource* gClock = &gReal;

}  // namespace

ClockSource& Clock() { return *gClock; }
void SetClock(ClockSource* C) { gClock = C ? C : &gReal; }

// Keeps the low 32 bits, so it wraps after about 49.7 days; unsigned 32-bit differences stay right
// across one wrap.
uint32_t MillisecondCounter() { return static_cast<uint32_t>(Clock().MonotonicMs()); }

void VirtualClock::SetNow(const LocalDateTime& T) {
  Base_ = T;
  // Ties the date to the current count without moving MonotonicMs.
  BaseMs_ = Ms_;
}

LocalDateTime VirtualClock::Now() {
  using namespace std::chrono;
  const sys_days day = year_month_day{year{Base_.Year}, month{static_cast<unsigned>(Base_.Month)},
                                      std::chrono::day{static_cast<unsigned>(Base_.Day)}};
  const int64_t baseMs = ((Base_.Hour * 60 + Base_.Minute) * 60 + Base_.Second) * 1000LL +
                         Base_.Hundredths * 10LL;
  // From 23:59:59.50, 600 ms later total is 86400100: one day and a rest of 100, so 00:00:00.10 on
  // the next date.
  const int64_t total = baseMs + (Ms_ - BaseMs_);
  const int64_t days = total / 86400000;
  const int64_t rest = total % 86400000;
  const sys_days d = day + std::chrono::days{days};
  const year_month_day ymd{d};
  LocalDateTime r;
  r.Year = static_cast<int>(ymd.year());
  r.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  r.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  // Worked out from the date, so the DayOfWeek given to SetNow has no effect.
  r.DayOfWeek = static_cast<int>(weekday{d}.c_encoding());
  r.Hour = static_cast<int>(rest / 3600000);
  r.Minute = static_cast<int>(rest / 60000 % 60);
  r.Second = static_cast<int>(rest / 1000 % 60);
  r.Hundredths = static_cast<int>(rest / 10 % 100);
  return r;
}

}  // namespace qor::os
