// The one source of time for the whole program. The real source reads the
// host's clocks; tests and the headless console install a VirtualClock.
#pragma once

#include <cstdint>

namespace qor::os {

struct LocalDateTime {
  int Year = 0;        // e.g. 2026
  int Month = 0;       // 1-12
  int Day = 0;         // 1-31
  int DayOfWeek = 0;   // 0 = Sunday
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Hundredths = 0;
};

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  // Milliseconds from an arbitrary start; never goes back.
  virtual int64_t MonotonicMs() = 0;
  // The local calendar date and time.
  virtual LocalDateTime Now() = 0;
  // Waits Ms milliseconds (a virtual clock just moves on).
  virtual void Sleep(int64_t Ms) = 0;
};

// The installed source; the real clock unless SetClock installed another.
ClockSource& Clock();
// Installs C (not owned); nullptr puts the real clock back.
void SetClock(ClockSource* C);

// The system's 32-bit millisecond counter (wraps like the original one).
uint32_t MillisecondCounter();

// A clock that moves only when told to. Sleep advances it.
class VirtualClock : public ClockSource {
 public:
  int64_t MonotonicMs() override { return Ms_; }
  LocalDateTime Now() override;
  void Sleep(int64_t Ms) override { Advance(Ms); }

  void Advance(int64_t Ms) { if (Ms > 0) Ms_ += Ms; }
  // The calendar time at the moment of the call; it runs on with Advance.
  void SetNow(const LocalDateTime& T);

 private:
  int64_t Ms_ = 0;
  int64_t BaseMs_ = 0;   // MonotonicMs when SetNow was called
  LocalDateTime Base_{2000, 1, 1, 6, 0, 0, 0, 0};
};

}  // namespace qor::os
