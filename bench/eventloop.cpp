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
#include <benchmark/benchmark.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
using bench::SelfPath;

// A piece of the Window menu that its colours do not split.
constexpr std::string_view kMenuText = "ove/Size";
constexpr int kPresses = 40;
constexpr int kIdleSeconds = 5;

// The voluntary context switches and the CPU ticks a process used.
struct Usage {
  long long Switches = 0;
  long long Ticks = 0;
};
Usage UsageOf(pid_t Pid) {
  Usage u;
  std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("voluntary_ctxt_switches:")) u.Switches = std::stoll(line.substr(24));
  std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = all.rfind(')');
  if (close != std::string::npos) {
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 15 && rest >> field; ++i)
      if (i == 14 || i == 15) u.Ticks += std::stoll(field);
  }
  return u;
}

// QOR with a fresh home, its screen drawn.
class Qor {
 public:
  Qor() : home_(bench::MakeHome()), pty_({bench::QorPath(), "/QUIET"}, bench::QorEnvironment(home_)) {
    if (!pty_.WaitFor(" Help ", 0, 10)) std::abort();
    pty_.Drain(1.0);
  }
  ~Qor() {
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  Pty& Terminal() { return pty_; }

 private:
  std::string home_;
  Pty pty_;
};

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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--echo") == 0) return EchoMain();
  if (argc > 1 && std::strcmp(argv[1], "--tick") == 0) return TickMain();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
