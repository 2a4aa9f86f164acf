// The timed games in QOR on the terminal backend, each QOR (the qor beside
// this program) on a pseudo-terminal of 80 x 25 with a home of its own.
//
// BM_RunningGames: Crux at level 10 and the maze chase at difficulty 4,
// each in a QOR of its own, played for 20 seconds beside an idle QOR: the
// CPU time each used (/proc/<pid>/schedstat) in seconds a minute; target:
// "crux_ratio" and "maze_ratio" (over the idle QOR's) at most 5.
//
// BM_PausedGamesWakeups: a paused Crux window with a 2048 window in front
// of it in one QOR, a paused maze window in another, for five seconds
// beside an idle QOR; target: "crux_2048_ratio" and "maze_ratio" (their
// wake-ups a second over the idle QOR's) at most 1.2, since a game that
// does not step has no timer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/pty.h"

namespace {

using bench::Clock;
using bench::OpenGame;
using bench::Pty;
using bench::Qor;
using bench::Usage;
using bench::UsageOf;

constexpr int kPlaySeconds = 20;
constexpr int kIdleSeconds = 5;

constexpr const char* kLeft = "\x1b[D";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kKeypadPlus = "\x1bOk";

// The first start's about box closed.
void Ready(Pty& T) {
  T.Send("\r");
  T.Drain(0.5);
}

// Crux at level 10: the first game runs at level 5, the keypad's plus
// raises it.
void StartCrux(Pty& T) {
  OpenGame(T, 'c');
  for (int i = 0; i < 5; ++i) T.Send(kKeypadPlus);
  T.Drain(0.3);
}

// The maze at difficulty 4 through its setup (a new game starts).
void StartMaze(Pty& T) {
  OpenGame(T, 'a');
  T.Send("o");
  T.Drain(0.5);
  for (int i = 0; i < 3; ++i) T.Send(kDown);
  T.Send("\r");
  T.Drain(0.3);
}

// Every Seconds the programs' output is read for Step seconds at a time;
// Each runs between the steps.
template <class F>
void Run(std::vector<Pty*> Terminals, double Seconds, double Step, F Each) {
  const auto until = Clock::now() + std::chrono::duration<double>(Seconds);
  while (Clock::now() < until) {
    for (Pty* t : Terminals) t->Drain(Step / static_cast<double>(Terminals.size()));
    Each();
  }
}

double SecondsSince(Clock::time_point Start) { return std::chrono::duration<double>(Clock::now() - Start).count(); }

void BM_RunningGames(benchmark::State& state) {
  for (auto _ : state) {
    Qor idle, crux, maze;
    for (Qor* q : {&idle, &crux, &maze}) Ready(q->Terminal());
    StartCrux(crux.Terminal());
    StartMaze(maze.Terminal());
    const Usage i0 = UsageOf(idle.Terminal().Pid()), c0 = UsageOf(crux.Terminal().Pid()),
                m0 = UsageOf(maze.Terminal().Pid());
    const auto start = Clock::now();
    int round = 0;
    Run({&idle.Terminal(), &crux.Terminal(), &maze.Terminal()}, kPlaySeconds, 1.0, [&] {
      // The falling pieces spread over the columns, so the well lasts; a
      // box that comes up (a round's end) is answered.
      std::string keys;
      for (int i = 0; i < 8; ++i) keys += kLeft;
      for (int i = 0; i < round % 9; ++i) keys += kRight;
      crux.Terminal().Send(keys);
      maze.Terminal().Send("\r");
      ++round;
    });
    const double seconds = SecondsSince(start);
    const Usage i1 = UsageOf(idle.Terminal().Pid()), c1 = UsageOf(crux.Terminal().Pid()),
                m1 = UsageOf(maze.Terminal().Pid());
    const auto perMinute = [&](const Usage& A, const Usage& B) {
      return static_cast<double>(B.RunNs - A.RunNs) / 1e9 / seconds * 60.0;
    };
    const double idleCpu = perMinute(i0, i1), cruxCpu = perMinute(c0, c1), mazeCpu = perMinute(m0, m1);
    state.SetIterationTime(seconds);
    state.counters["idle_cpu_s_per_min"] = idleCpu;
    state.counters["crux_cpu_s_per_min"] = cruxCpu;
    state.counters["maze_cpu_s_per_min"] = mazeCpu;
    state.counters["crux_ratio"] = idleCpu > 0 ? cruxCpu / idleCpu : 0;
    state.counters["maze_ratio"] = idleCpu > 0 ? mazeCpu / idleCpu : 0;
  }
}
BENCHMARK(BM_RunningGames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PausedGamesWakeups(benchmark::State& state) {
  for (auto _ : state) {
    Qor idle, crux, maze;
    for (Qor* q : {&idle, &crux, &maze}) Ready(q->Terminal());
    // The pause buttons by their hot letter.
    OpenGame(crux.Terminal(), 'c');
    crux.Terminal().Send("p");
    crux.Terminal().Drain(0.3);
    OpenGame(crux.Terminal(), '2');
    OpenGame(maze.Terminal(), 'a');
    maze.Terminal().Send("p");
    maze.Terminal().Drain(1.0);
    const Usage i0 = UsageOf(idle.Terminal().Pid()), c0 = UsageOf(crux.Terminal().Pid()),
                m0 = UsageOf(maze.Terminal().Pid());
    const auto start = Clock::now();
    Run({&idle.Terminal(), &crux.Terminal(), &maze.Terminal()}, kIdleSeconds, 0.15, [] {});
    const double seconds = SecondsSince(start);
    const Usage i1 = UsageOf(idle.Terminal().Pid()), c1 = UsageOf(crux.Terminal().Pid()),
                m1 = UsageOf(maze.Terminal().Pid());
    const auto rate = [&](const Usage& A, const Usage& B) {
      return static_cast<double>(B.Switches - A.Switches) / seconds;
    };
    const double idleRate = rate(i0, i1), cruxRate = rate(c0, c1), mazeRate = rate(m0, m1);
    state.SetIterationTime(seconds);
    state.counters["idle_wakeups_per_s"] = idleRate;
    state.counters["crux_2048_wakeups_per_s"] = cruxRate;
    state.counters["maze_wakeups_per_s"] = mazeRate;
    state.counters["crux_2048_ratio"] = idleRate > 0 ? cruxRate / idleRate : 0;
    state.counters["maze_ratio"] = idleRate > 0 ? mazeRate / idleRate : 0;
  }
}
BENCHMARK(BM_PausedGamesWakeups)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
