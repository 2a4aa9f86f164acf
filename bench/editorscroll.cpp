// The editor paging through a 100 MB text on a pseudo-terminal of 200 x 50
// with the terminal backend, every page drawn:
//   BM_PageDown: 10,000 PgDn from the top, against less(1) paging the
//     same 10,000 pages of the same file on the same terminal (target:
//     "ratio" at most 1.5);
//   BM_PageUpFromTheEnd: 10,000 PgUp from the end against 10,000 PgDn
//     from the top in the same editor (target: "ratio" at most 1.2: no
//     walk from the start for a page);
//   BM_SearchLastLine: F7 for a word that only the file's last line holds,
//     against `grep -c` of it (target: "ratio" at most 3).
// A run's time ends with the last byte the program wrote (nothing more
// for half a second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/pty.h"
#include "bench/reference.h"
#include "bench/seconds.h"
#include "bench/textfile.h"

namespace {

using qor::bench::Compare;
using qor::bench::RunQuiet;
using qor::bench::Seconds;

constexpr bench::PtyShape kScreen{200, 50, false};
constexpr int kPages = 10000;
constexpr std::string_view kPgDn = "\x1b[6~", kPgUp = "\x1b[5~", kCtrlPgDn = "\x1b[6;5~", kCtrlPgUp = "\x1b[5;5~",
                           kF7 = "\x1b[18~";
constexpr std::string_view kLastWord = "quokkazebra";

const std::string& File() {
  static const std::string file = qor::bench::MakeTextFile("pages.txt", "the last line holds " + std::string(kLastWord));
  return file;
}

std::string Repeat(std::string_view Key, int N) {
  std::string s;
  for (int i = 0; i < N; ++i) s += Key;
  return s;
}

// Keys fed to the program; the seconds until its last byte of output.
double Timed(bench::Pty& P, std::string_view Keys) {
  const std::size_t mark = P.Mark();
  const auto start = bench::Clock::now();
  P.Feed(Keys);
  const auto last = P.LastByte(mark, "", 0.5, 900);
  if (!last) std::abort();
  return std::chrono::duration<double>(*last - start).count();
}

// Keys that place the cursor, not timed: what they draw, if anything.
void Settle(bench::Pty& P, std::string_view Keys) {
  P.Feed(Keys);
  P.Drain(1.5);
}

// QOR editing the file, its clock hidden, with a home of its own.
class Editor {
 public:
  Editor() : home_(bench::MakeHome()), pty_(Start(home_)) {
    pty_.AnswerQueries = true;
    if (!pty_.WaitFor("PAGES.TXT", 0, 60) && !pty_.WaitFor("pages.txt", 0, 1)) {
      std::string o(pty_.Output());
      fprintf(stderr, "QOR OUT (%zu): %s\n", o.size(), o.substr(o.size() > 3000 ? o.size() - 3000 : 0).c_str());
      std::abort();
    }
    // The file read and the screen settled.
    pty_.LastByte(0, "", 1.0, 120);
  }
  ~Editor() {
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  bench::Pty& Terminal() { return pty_; }

 private:
  static bench::Pty Start(const std::string& Home) {
    std::ofstream(Home + "/qor.ini") << "[Interface Setup]\nClockOpts=12\n";
    return bench::Pty({bench::QorPath(), "/QUIET", File()}, bench::QorEnvironment(Home), kScreen);
  }
  std::string home_;
  bench::Pty pty_;
};

double Less() {
  const std::string home = bench::MakeHome();
  bench::Pty less({"/usr/bin/less", File()}, {"TERM=xterm", "HOME=" + home, "LESSHISTFILE=-", "PATH=/usr/bin:/bin"},
                  kScreen);
  if (!less.WaitFor("pages.txt", 0, 30)) {
    fprintf(stderr, "LESS OUT: %s\n", std::string(less.Output()).substr(0, 3000).c_str());
    std::abort();
  }
  less.LastByte(0, "", 0.5, 30);
  const double t = Timed(less, Repeat(kPgDn, kPages));
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return t;
}

void BM_PageDown(benchmark::State& State) {
  File();
  Compare(State, Less, [] {
    Editor e;
    return Timed(e.Terminal(), Repeat(kPgDn, kPages));
  });
}
BENCHMARK(BM_PageDown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PageUpFromTheEnd(benchmark::State& State) {
  File();
  Editor e;
  bench::Pty& t = e.Terminal();
  Compare(
      State,
      [&] {
        Settle(t, kCtrlPgUp);
        return Timed(t, Repeat(kPgDn, kPages));
      },
      [&] {
        Settle(t, kCtrlPgDn);
        return Timed(t, Repeat(kPgUp, kPages));
      });
}
BENCHMARK(BM_PageUpFromTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SearchLastLine(benchmark::State& State) {
  const std::string& file = File();
  Compare(
      State, [&] { return Seconds([&] { RunQuiet({"grep", "-c", std::string(kLastWord).c_str(), file.c_str()}); }); },
      [&] {
        Editor e;
        bench::Pty& t = e.Terminal();
        Settle(t, kF7);
        Settle(t, kLastWord);
        const std::size_t mark = t.Mark();
        const double s = Timed(t, "\r");
        if (t.Output(mark).find("the last line holds") == std::string_view::npos) State.SkipWithError("not found");
        return s;
      });
}
BENCHMARK(BM_SearchLastLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
