// The application's event loop on the terminal backend, over a
// pseudo-terminal of 120 x 40: QOR (the qor beside this program) with a
// prepared home of its own (a qor.ini, so that no first-start box takes
// the keys).
//
// BM_KeyToLastByte/<case>: from a key written to the terminal until the
// last byte it causes has come (nothing more for kQuietSeconds), over
// kKeys keys each: a typed character (a letter and Backspace in turn), a
// menu opened (Alt+W), a menu item moved (Down in the open Window menu), a
// dialog opened (R in the open Files menu: the Run box). The clock is
// hidden, so that nothing else writes meanwhile. The reference is the same
// driver's round trip through cat on a raw pseudo-terminal. Target: p99 at
// most 3 ms above the reference's ("p99_above_cat_ms"); "ratio" is QOR's
// median over cat's.
//
// BM_IdleWakeups/<clock>: an idle QOR for kIdleSeconds with its clock
// shown (its text has the seconds) or hidden: its wake-ups per second
// (voluntary context switches) and the CPU it used per second
// (/proc/<pid>/schedstat), against a loop that wakes every 10 ms. Target:
// at most the clock's own rate (one a second shown, none hidden) plus the
// drive poller's one per 3.3 s, and under 0.1 ms of CPU a second.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/pty.h"

namespace {

using bench::Clock;
using bench::Pty;
using bench::PtyShape;
using bench::SelfPath;

constexpr PtyShape kScreen{120, 40, false};
constexpr int kKeys = 200;
constexpr int kIdleSeconds = 30;
// No byte for this long ends an answer; longer than any pause inside one.
constexpr double kQuietSeconds = 0.08;
// A piece of the Window menu that its colours do not split, and of the
// Run box.
constexpr std::string_view kWindowMenuText = "ove/Size";
constexpr std::string_view kRunBoxText = "ommand to run";
// Interface Setup ClockOpts: 0x0D the default (shown), 0x0C hidden.
constexpr int kClockShown = 0x0D, kClockHidden = 0x0C;

// The voluntary context switches and the CPU nanoseconds of a process.
struct Usage {
  long long Switches = 0;
  long long CpuNs = 0;
};
Usage UsageOf(pid_t Pid) {
  Usage u;
  std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("voluntary_ctxt_switches:")) u.Switches = std::stoll(line.substr(24));
  std::ifstream sched("/proc/" + std::to_string(Pid) + "/schedstat");
  sched >> u.CpuNs;
  return u;
}

// QOR with a home of its own holding only a qor.ini, its screen drawn.
class Qor {
 public:
  explicit Qor(int ClockOpts) : home_(MakeHome(ClockOpts)), pty_({bench::QorPath(), "/QUIET"}, Environment(), kScreen) {
    pty_.AnswerQueries = true;
    if (!pty_.WaitFor(" Exit ", 0, 10)) std::abort();
    pty_.Drain(1.0);
  }
  ~Qor() {
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  Pty& Terminal() { return pty_; }

 private:
  static std::string MakeHome(int ClockOpts) {
    std::string home = bench::MakeHome();
    std::ofstream(home + "/qor.ini") << "[Interface Setup]\nClockOpts=" << ClockOpts << "\n";
    return home;
  }
  std::vector<std::string> Environment() const { return bench::QorEnvironment(home_); }
  std::string home_;
  Pty pty_;
};

// The reference of the idle program: it wakes every 10 ms.
int TickMain() {
  for (;;) {
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, 10);
  }
}

double Percentile(std::vector<double> V, double P) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const auto k = static_cast<std::size_t>(std::ceil(P * static_cast<double>(V.size()))) - 1;
  return V[std::min(k, V.size() - 1)];
}

// Writes Key and waits until Text has come and the output is quiet: the
// milliseconds to the last byte, -1 when Text did not come.
double KeyToLastByte(Pty& T, std::string_view Key, std::string_view Text) {
  const std::size_t mark = T.Mark();
  const auto start = Clock::now();
  T.Send(Key);
  const auto last = T.LastByte(mark, Text, kQuietSeconds, 5);
  if (!last) return -1;
  return std::chrono::duration<double, std::milli>(*last - start).count();
}

// Writes Key and lets its answer go by.
void Settle(Pty& T, std::string_view Key) {
  const std::size_t mark = T.Mark();
  T.Send(Key);
  T.LastByte(mark, "", kQuietSeconds, 5);
}

enum Case { kTyped, kMenuOpened, kItemMoved, kDialogOpened };

// One key of the case, with what has to come before and after it.
double Press(Pty& T, Case C, int I) {
  switch (C) {
    case kTyped:
      return I % 2 == 0 ? KeyToLastByte(T, "a", "a") : KeyToLastByte(T, "\x7f", "");
    case kMenuOpened: {
      const double ms = KeyToLastByte(T, "\x1bw", kWindowMenuText);
      Settle(T, "\x1b");  // Esc closes it
      return ms;
    }
    case kItemMoved:
      if (I == 0) Settle(T, "\x1bw");
      return KeyToLastByte(T, "\x1b[B", "");
    case kDialogOpened: {
      Settle(T, "\x1b" "f");
      const double ms = KeyToLastByte(T, "r", kRunBoxText);
      Settle(T, "\x1b");
      return ms;
    }
  }
  return -1;
}

void BM_KeyToLastByte(benchmark::State& state, Case C) {
  std::vector<double> qor, cat;
  for (auto _ : state) {
    Qor q(kClockHidden);
    Pty ref({"/bin/cat"}, {}, PtyShape{kScreen.Cols, kScreen.Rows, true});
    ref.Drain(0.2);
    for (int i = 0; i < kKeys; ++i) {
      const double a = Press(q.Terminal(), C, i);
      const double b = KeyToLastByte(ref, "a", "a");
      if (a < 0 || b < 0) {
        state.SkipWithError("no answer");
        return;
      }
      qor.push_back(a), cat.push_back(b);
    }
    state.SetIterationTime(Percentile(qor, 0.5) / 1e3);
  }
  state.counters["median_ms"] = Percentile(qor, 0.5);
  state.counters["p99_ms"] = Percentile(qor, 0.99);
  state.counters["cat_median_ms"] = Percentile(cat, 0.5);
  state.counters["cat_p99_ms"] = Percentile(cat, 0.99);
  state.counters["p99_above_cat_ms"] = Percentile(qor, 0.99) - Percentile(cat, 0.99);
  state.counters["ratio"] = Percentile(qor, 0.5) / Percentile(cat, 0.5);
}
BENCHMARK_CAPTURE(BM_KeyToLastByte, typed, kTyped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_KeyToLastByte, menu_opened, kMenuOpened)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_KeyToLastByte, item_moved, kItemMoved)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_KeyToLastByte, dialog_opened, kDialogOpened)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_IdleWakeups(benchmark::State& state, bool Shown) {
  for (auto _ : state) {
    Qor q(Shown ? kClockShown : kClockHidden);
    Pty ref({SelfPath(), "--tick"}, {});
    ref.Drain(0.2);
    const Usage a0 = UsageOf(q.Terminal().Pid()), r0 = UsageOf(ref.Pid());
    const auto start = Clock::now();
    q.Terminal().Drain(kIdleSeconds);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Usage a1 = UsageOf(q.Terminal().Pid()), r1 = UsageOf(ref.Pid());
    const double wakeups = static_cast<double>(a1.Switches - a0.Switches) / seconds;
    const double refWakeups = static_cast<double>(r1.Switches - r0.Switches) / seconds;
    state.SetIterationTime(seconds);
    state.counters["wakeups_per_s"] = wakeups;
    state.counters["cpu_ms_per_s"] = static_cast<double>(a1.CpuNs - a0.CpuNs) / 1e6 / seconds;
    state.counters["tick10ms_wakeups_per_s"] = refWakeups;
    // What one wake-up costs a program that does nothing else.
    state.counters["tick10ms_cpu_us_per_wakeup"] =
        static_cast<double>(r1.CpuNs - r0.CpuNs) / 1e3 / std::max<double>(static_cast<double>(r1.Switches - r0.Switches), 1);
    state.counters["ratio"] = refWakeups > 0 ? wakeups / refWakeups : 0;
  }
}
BENCHMARK_CAPTURE(BM_IdleWakeups, clock_shown, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_IdleWakeups, clock_hidden, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--tick") == 0) return TickMain();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
