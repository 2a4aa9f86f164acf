// The start of QOR (the qor beside this program) on a pseudo-terminal that
// answers its queries as a terminal does: from the exec to its first full
// screen (the status line read back), with a small home of its own (a
// qor.ini, no desktop file). The reference is a program that writes a
// screen of text at once on the same kind of terminal (this program run
// with --screen). Target: median under 20 ms; "ratio" is QOR's median over
// the reference's. "first_screen_bytes" counts what QOR writes for its
// first screen on a terminal of 120 x 40 (its queries included), until
// nothing more comes for 0.2 s: at most 8,592 bytes, what a peer two-panel
// manager writes for its first screen there.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pty.h"

namespace {

using bench::Clock;
using bench::Pty;

// The end of the status line, which comes just before the last row.
constexpr std::string_view kStatusLine = " Exit ";
constexpr int kStarts = 20;

// The reference: a screen of 25 rows, the last one like QOR's status line;
// then it waits for its end.
int ScreenMain() {
  std::string screen = "\x1b[?1049h\x1b[H";
  for (int row = 0; row < 24; ++row) screen += std::string(80, 'x') + "\r\n";
  screen += "F1 Help F2 User menu F10 Menu Alt-X Exit ";
  if (std::fwrite(screen.data(), 1, screen.size(), stdout) != screen.size()) return 1;
  std::fflush(stdout);
  pause();
  return 0;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

// Milliseconds from the start of Argv until the status line comes; the
// program is then ended with SIGTERM. -1 when nothing came.
double StartToScreen(const std::vector<std::string>& Argv, const std::vector<std::string>& Env) {
  const auto start = Clock::now();
  Pty p(Argv, Env);
  p.AnswerQueries = true;
  if (!p.WaitFor(kStatusLine, 0, 10)) return -1;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  kill(p.Pid(), SIGTERM);
  p.Wait();
  return ms;
}

// The bytes of QOR's first screen on a terminal of 120 x 40.
double FirstScreenBytes(const std::vector<std::string>& Argv, const std::vector<std::string>& Env) {
  Pty p(Argv, Env, bench::PtyShape{120, 40, false});
  p.AnswerQueries = true;
  if (!p.WaitFor(kStatusLine, 0, 10) || !p.LastByte(0, "", 0.2, 5)) return -1;
  const auto bytes = static_cast<double>(p.Mark());
  kill(p.Pid(), SIGTERM);
  p.Wait();
  return bytes;
}

void BM_StartToFullScreen(benchmark::State& state) {
  const std::string home = bench::MakeHome();
  const std::vector<std::string> qor = {bench::QorPath(), "/QUIET"}, env = bench::QorEnvironment(home);
  // The first start writes the home's qor.ini.
  if (StartToScreen(qor, env) < 0) {
    state.SkipWithError("QOR did not start");
    return;
  }
  std::vector<double> times, refs;
  for (auto _ : state) {
    for (int i = 0; i < kStarts; ++i) {
      const double a = StartToScreen(qor, env);
      const double b = StartToScreen({bench::SelfPath(), "--screen"}, {});
      if (a < 0 || b < 0) {
        state.SkipWithError("no screen");
        return;
      }
      times.push_back(a), refs.push_back(b);
    }
    state.SetIterationTime(Median(times) / 1e3);
  }
  state.counters["first_screen_bytes"] = FirstScreenBytes(qor, env);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  state.counters["median_ms"] = Median(times);
  state.counters["reference_median_ms"] = Median(refs);
  state.counters["ratio"] = Median(times) / Median(refs);
}
BENCHMARK(BM_StartToFullScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--screen") == 0) return ScreenMain();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
