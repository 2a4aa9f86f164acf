// The application's event loop on the terminal backend, over a
// pseudo-terminal: QOR (the qor beside this program) with a home of its own.
//
// BM_KeyToScreen: the time from Alt+W written to the terminal until the
// opened Window menu is read back, against a bare echo program on the same
// kind of terminal (it reads the key with poll and writes the same text);
// target: median under 2 ms, "ratio" is QOR's median over the echo's.
//
// BM_IdleWakeups: an idle QOR with its clock shown, for five seconds: its
// wake-ups per second (voluntary context switches) and its share of a
// core, against a loop that wakes every 10 ms; target: at most about 20
// wake-ups a second and under 0.5 % of a core.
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
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/pty.h"
#include "platform/internal/capture.h"

namespace {

using bench::Clock;
using bench::OpenGame;
using bench::Pty;
using bench::Qor;
using bench::SelfPath;
using bench::Usage;
using bench::UsageOf;

// A piece of the Window menu that its colours do not split.
constexpr std::string_view kMenuText = "ove/Size";
constexpr int kPresses = 40;
constexpr int kIdleSeconds = 5;

// The reference of the key: a program that waits for a byte with poll and
// answers with the menu's text (this program run with --echo).
int EchoMain() {
  termios t{};
  tcgetattr(0, &t);
  cfmakeraw(&t);
  tcsetattr(0, TCSANOW, &t);
  for (;;) {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    char buf[64];
    if (read(0, buf, sizeof buf) <= 0) return 0;
    if (write(1, kMenuText.data(), kMenuText.size()) < 0) return 1;
  }
}

// The reference of the idle program: it wakes every 10 ms.
int TickMain() {
  for (;;) {
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, 10);
  }
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

// Writes Key and measures until Text comes back, in milliseconds.
double Roundtrip(Pty& T, std::string_view Key, std::string_view Text) {
  const std::size_t mark = T.Mark();
  const auto start = Clock::now();
  T.Send(Key);
  if (!T.WaitFor(Text, mark, 5)) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_KeyToScreen(benchmark::State& state) {
  std::vector<double> qor, echo;
  for (auto _ : state) {
    Qor q;
    Pty ref({SelfPath(), "--echo"}, {});
    ref.Drain(0.2);
    for (int i = 0; i < kPresses; ++i) {
      const double a = Roundtrip(q.Terminal(), "\x1bw", kMenuText);
      const double b = Roundtrip(ref, "w", kMenuText);
      if (a < 0 || b < 0) {
        state.SkipWithError("no answer");
        return;
      }
      qor.push_back(a), echo.push_back(b);
      q.Terminal().Send("\x1b");  // Esc closes the menu
      q.Terminal().Drain(0.15);
    }
    state.SetIterationTime(Median(qor) / 1e3);
  }
  state.counters["median_ms"] = Median(qor);
  state.counters["echo_median_ms"] = Median(echo);
  state.counters["ratio"] = Median(qor) / Median(echo);
}
BENCHMARK(BM_KeyToScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IdleWakeups(benchmark::State& state) {
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (auto _ : state) {
    Qor q;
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
    state.counters["cpu_percent"] = 100.0 * static_cast<double>(a1.Ticks - a0.Ticks) / tick / seconds;
    state.counters["tick10ms_wakeups_per_s"] = refWakeups;
    state.counters["ratio"] = refWakeups > 0 ? wakeups / refWakeups : 0;
  }
}
BENCHMARK(BM_IdleWakeups)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
  const auto until = start + std::chrono::seconds(kIdleSeconds);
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
    Qor plain, games;
    Pty& t = games.Terminal();
    // The first start's about box is closed on both.
    plain.Terminal().Send("\r");
    t.Send("\r");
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
    Qor plain, game;
    Pty& t = game.Terminal();
    plain.Terminal().Send("\r");
    t.Send("\r");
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
    const double gameCpu = static_cast<double>(g1.Ticks - g0.Ticks) * perMinute;
    const double idleCpu = static_cast<double>(p1.Ticks - p0.Ticks) * perMinute;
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
    Qor plain, games;
    Pty& t = games.Terminal();
    plain.Terminal().Send("\r");
    t.Send("\r");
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
  if (argc > 1 && std::strcmp(argv[1], "--echo") == 0) return EchoMain();
  if (argc > 1 && std::strcmp(argv[1], "--tick") == 0) return TickMain();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
