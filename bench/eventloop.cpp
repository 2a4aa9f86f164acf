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
// (/proc/<pid>/schedstat), against a loop that wakes every 10 ms and one
// that does only what an idle QOR with a clock must: it wakes once a
// second and writes a clock's text (a cursor move, the time, the cursor
// back) to its terminal. Target: at most the clock's own rate (one a
// second shown, none hidden) plus the drive poller's one per 3.3 s, and
// CPU a second at most twice the clock loop's ("cpu_ratio_to_clock_loop";
// on a quiet machine of the kind the figure was first taken on, that is
// under 0.1 ms a second). The clock's text always has its seconds, so
// there is no clock that changes once a minute to measure.
//
// BM_IdleWakeupsWithGames: an idle QOR with a stopped Life, a finished
// memory game and a puzzle without steps open, against an idle QOR in
// the same run; target: "ratio" (its wake-ups a second over the plain
// one's) at most 1.2, since a game that does not step has no timer.
//
// BM_ArcadeGameCpu/N: the falling-blocks game at level 10 (0), Piton at
// level 9 (1) and Beast (2), each running for 20 seconds (a new game every
// few seconds, so that none ends), against an idle QOR over the same
// seconds: its CPU seconds a minute; target: "ratio" (over the idle one's)
// at most 5.
//
// BM_IdleWakeupsWithPausedArcadeGames: an idle QOR with the three paused,
// against an idle QOR in the same run; target: "ratio" at most 1.2.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pty.h"
#include "platform/internal/capture.h"

namespace {

using bench::Clock;
using bench::OpenGame;
using bench::Pty;
using bench::PtyShape;
using bench::Qor;
using bench::SelfPath;
using bench::Usage;
using bench::UsageOf;

constexpr PtyShape kScreen{120, 40, false};
constexpr int kKeys = 200;
constexpr int kIdleSeconds = 30;
// The games' comparisons run both QORs side by side for less, on the
// screen their reading of it counts on.
constexpr int kGamesIdleSeconds = 5;
constexpr PtyShape kGamesScreen{80, 25, false};
// No byte for this long ends an answer; longer than any pause inside one.
constexpr double kQuietSeconds = 0.08;
// A piece of the Window menu that its colours do not split, and of the
// Run box.
constexpr std::string_view kWindowMenuText = "ove/Size";
constexpr std::string_view kRunBoxText = "ommand to run";
// Interface Setup ClockOpts: 0x0D the default (shown), 0x0C hidden.
constexpr int kClockShown = 0x0D, kClockHidden = 0x0C;

// The reference of the idle program: it wakes every 10 ms.
int TickMain() {
  for (;;) {
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, 10);
  }
}

// The reference of an idle program with a clock: it sleeps until the next
// second and writes the time where a clock would stand.
int ClockMain() {
  for (;;) {
    const auto now = std::chrono::system_clock::now();
    const auto next = std::chrono::ceil<std::chrono::seconds>(now + std::chrono::milliseconds(1));
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()));
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "\x1b[1;114H%02d:%02d:%02d\x1b[38;14H", tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (write(1, text, static_cast<std::size_t>(n)) < 0) return 1;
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
    Qor q(kClockHidden, kScreen);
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
    Qor q(Shown ? kClockShown : kClockHidden, kScreen);
    Pty ref({SelfPath(), "--tick"}, {});
    Pty clock({SelfPath(), "--clock"}, {});
    ref.Drain(0.2);
    clock.Drain(0.2);
    const Usage a0 = UsageOf(q.Terminal().Pid()), r0 = UsageOf(ref.Pid()), c0 = UsageOf(clock.Pid());
    const auto start = Clock::now();
    q.Terminal().Drain(kIdleSeconds);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Usage a1 = UsageOf(q.Terminal().Pid()), r1 = UsageOf(ref.Pid()), c1 = UsageOf(clock.Pid());
    clock.Drain(0.1);
    const double wakeups = static_cast<double>(a1.Switches - a0.Switches) / seconds;
    const double refWakeups = static_cast<double>(r1.Switches - r0.Switches) / seconds;
    state.SetIterationTime(seconds);
    state.counters["wakeups_per_s"] = wakeups;
    state.counters["cpu_ms_per_s"] = static_cast<double>(a1.RunNs - a0.RunNs) / 1e6 / seconds;
    state.counters["tick10ms_wakeups_per_s"] = refWakeups;
    // What one wake-up costs a program that does nothing else.
    state.counters["tick10ms_cpu_us_per_wakeup"] =
        static_cast<double>(r1.RunNs - r0.RunNs) / 1e3 / std::max<double>(static_cast<double>(r1.Switches - r0.Switches), 1);
    state.counters["ratio"] = refWakeups > 0 ? wakeups / refWakeups : 0;
    const double clockCpu = static_cast<double>(c1.RunNs - c0.RunNs) / 1e6 / seconds;
    state.counters["clock_loop_cpu_ms_per_s"] = clockCpu;
    if (Shown) state.counters["cpu_ratio_to_clock_loop"] = clockCpu > 0 ? state.counters["cpu_ms_per_s"] / clockCpu : 0;
  }
}
BENCHMARK_CAPTURE(BM_IdleWakeups, clock_shown, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_IdleWakeups, clock_hidden, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The screen QOR shows, read through the user screen's emulation.
class Screen {
 public:
  explicit Screen(bench::Pty& T) : T_(T) { qor::os::runimpl::UserScreenTerm::Instance().Begin(80, 25, {}); }
  ~Screen() { qor::os::runimpl::UserScreenTerm::Instance().Forget(); }
  // Reads for Seconds, then the cells as they stand.
  const qor::os::ScreenCapture& Read(double Seconds) {
    T_.Drain(Seconds);
    auto& term = qor::os::runimpl::UserScreenTerm::Instance();
    term.Write(T_.Output(fed_));
    fed_ = T_.Mark();
    shot_ = term.Capture();
    return shot_;
  }
  uint8_t CharAt(int X, int Y) const {
    const std::size_t i = static_cast<std::size_t>(Y * shot_.Cols + X);
    return i < shot_.Cells.size() ? static_cast<uint8_t>(shot_.Cells[i]) : 0;
  }
  std::string RowText(int Y) const {
    std::string s;
    for (int x = 0; x < shot_.Cols; ++x) s += static_cast<char>(CharAt(x, Y));
    return s;
  }

 private:
  bench::Pty& T_;
  std::size_t fed_ = 0;
  qor::os::ScreenCapture shot_;
};

void Click(Pty& T, int X, int Y) {
  const std::string at = std::to_string(X + 1) + ";" + std::to_string(Y + 1);
  T.Send("\x1b[<0;" + at + "M");
  T.Send("\x1b[<0;" + at + "m");
}

// Plays the open memory game to its end: every card is looked at once, two
// at a time, then every pair is turned; the boxes of the end are
// confirmed. False when the board is not found.
bool FinishMemory(Pty& T) {
  Screen screen(T);
  screen.Read(0.5);
  int wx = -1, wy = -1;
  for (int y = 0; y < 25 && wy < 0; ++y) {
    const std::string row = screen.RowText(y);
    if (row.find("Memory Game") == std::string::npos) continue;
    wy = y;
    wx = static_cast<int>(row.find('\xC9'));
  }
  if (wy < 0 || wx < 0) return false;
  const auto cardX = [&](int C) { return wx + 1 + 4 * C + 2; };
  const auto cardY = [&](int R) { return wy + 1 + 5 * R + 2; };
  char symbol[4][10] = {};
  for (int i = 0; i < 40; i += 2) {
    const int r1 = i / 10, c1 = i % 10, r2 = (i + 1) / 10, c2 = (i + 1) % 10;
    Click(T, cardX(c1), cardY(r1));
    screen.Read(0.15);
    Click(T, cardX(c2), cardY(r2));
    screen.Read(0.3);
    symbol[r1][c1] = static_cast<char>(screen.CharAt(cardX(c1), cardY(r1)));
    symbol[r2][c2] = static_cast<char>(screen.CharAt(cardX(c2), cardY(r2)));
    screen.Read(0.7);
  }
  bool done[4][10] = {};
  for (int i = 0; i < 40; ++i) {
    const int r1 = i / 10, c1 = i % 10;
    if (done[r1][c1]) continue;
    for (int j = i + 1; j < 40; ++j) {
      const int r2 = j / 10, c2 = j % 10;
      if (done[r2][c2] || symbol[r2][c2] != symbol[r1][c1]) continue;
      done[r1][c1] = done[r2][c2] = true;
      // A pair the looking found stays open: only the others are turned.
      if (j != i + 1 || i % 2) {
        Click(T, cardX(c1), cardY(r1));
        screen.Read(0.15);
        Click(T, cardX(c2), cardY(r2));
        screen.Read(0.15);
      }
      break;
    }
  }
  // The box of the end, the name, the hall of fame.
  for (int i = 0; i < 3; ++i) {
    screen.Read(0.4);
    T.Send("\r");
  }
  screen.Read(0.5);
  return true;
}

// Plain and Games idle over the same seconds, each read by its own loop:
// their wake-ups a second, "ratio" the games' over the plain one's.
void CountIdleWakeups(benchmark::State& state, Pty& Plain, Pty& Games) {
  Plain.Drain(0.5);
  const Usage p0 = UsageOf(Plain.Pid()), g0 = UsageOf(Games.Pid());
  const auto start = Clock::now();
  const auto until = start + std::chrono::seconds(kGamesIdleSeconds);
  while (Clock::now() < until) {
    Plain.Drain(0.05);
    Games.Drain(0.05);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const Usage p1 = UsageOf(Plain.Pid()), g1 = UsageOf(Games.Pid());
  const double plainRate = static_cast<double>(p1.Switches - p0.Switches) / seconds;
  const double gamesRate = static_cast<double>(g1.Switches - g0.Switches) / seconds;
  state.SetIterationTime(seconds);
  state.counters["wakeups_per_s"] = gamesRate;
  state.counters["idle_wakeups_per_s"] = plainRate;
  state.counters["ratio"] = plainRate > 0 ? gamesRate / plainRate : 0;
}

void BM_IdleWakeupsWithGames(benchmark::State& state) {
  for (auto _ : state) {
    Qor plain(kClockShown, kGamesScreen), games(kClockShown, kGamesScreen);
    Pty& t = games.Terminal();
    t.Drain(0.5);
    OpenGame(t, 'm');
    if (!FinishMemory(t)) {
      state.SkipWithError("no memory game");
      return;
    }
    OpenGame(t, 'u');
    OpenGame(t, 'l');
    t.Drain(1.0);

    CountIdleWakeups(state, plain.Terminal(), t);
  }
}
BENCHMARK(BM_IdleWakeupsWithGames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A timed game: its menu letter, the start level its options dialog takes
// (its radio button's key; none: the default), how often it starts anew.
struct ArcadeGame {
  char Letter;
  const char* Level;
  double NewEverySeconds;
};
constexpr ArcadeGame kArcadeGames[] = {{'t', "0", 3.0}, {'p', "9", 0.8}, {'b', nullptr, 3.0}};
constexpr int kArcadeSeconds = 20;

void OpenArcadeGame(Pty& T, const ArcadeGame& G) {
  OpenGame(T, G.Letter);
  if (!G.Level) return;
  T.Send("\x1bo");  // Options
  T.Drain(0.5);
  T.Send(G.Level);
  T.Drain(0.2);
  T.Send("\r");
  T.Drain(0.3);
}

void BM_ArcadeGameCpu(benchmark::State& state) {
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  const ArcadeGame& g = kArcadeGames[state.range(0)];
  for (auto _ : state) {
    Qor plain(kClockShown, kGamesScreen), game(kClockShown, kGamesScreen);
    Pty& t = game.Terminal();
    t.Drain(0.5);
    OpenArcadeGame(t, g);
    const Usage p0 = UsageOf(plain.Terminal().Pid()), g0 = UsageOf(t.Pid());
    const auto start = Clock::now();
    const auto until = start + std::chrono::seconds(kArcadeSeconds);
    const auto every = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(g.NewEverySeconds));
    auto next = start + every;
    while (Clock::now() < until) {
      if (Clock::now() >= next) {
        t.Send("\x1bn");  // New
        next += every;
      }
      plain.Terminal().Drain(0.05);
      t.Drain(0.05);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Usage p1 = UsageOf(plain.Terminal().Pid()), g1 = UsageOf(t.Pid());
    const double perMinute = 60.0 / seconds / tick;
    const double gameCpu = static_cast<double>(g1.RunNs - g0.RunNs) / 1e9 * 60.0 / seconds;
    const double idleCpu = static_cast<double>(p1.RunNs - p0.RunNs) / 1e9 * 60.0 / seconds;
    state.SetIterationTime(seconds);
    state.counters["cpu_s_per_min"] = gameCpu;
    state.counters["idle_cpu_s_per_min"] = idleCpu;
    // An idle QOR may use less than a tick: one tick stands for it then.
    state.counters["ratio"] = gameCpu / std::max(idleCpu, perMinute);
  }
}
BENCHMARK(BM_ArcadeGameCpu)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IdleWakeupsWithPausedArcadeGames(benchmark::State& state) {
  for (auto _ : state) {
    Qor plain(kClockShown, kGamesScreen), games(kClockShown, kGamesScreen);
    Pty& t = games.Terminal();
    t.Drain(0.5);
    for (const ArcadeGame& g : kArcadeGames) {
      OpenGame(t, g.Letter);
      t.Send("\x1bp");  // Pause
      t.Drain(0.3);
    }
    t.Drain(1.0);
    CountIdleWakeups(state, plain.Terminal(), t);
  }
}
BENCHMARK(BM_IdleWakeupsWithPausedArcadeGames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--tick") == 0) return TickMain();
  if (argc > 1 && std::strcmp(argv[1], "--clock") == 0) return ClockMain();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
