// A program's output through the runner: `seq 1 1000000` on a 200 x 50
// pseudo-terminal, relayed (to /dev/null in place of the terminal) and
// kept in the user screen, against the pseudo-terminal alone (a child
// writing, a bare read loop). BM_SeqRelayedAndCaptured takes turns with
// the reference in each round; "ratio" is its time over the reference's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "bench/seconds.h"
#include "platform/internal/runner.h"
#include "platform/runner.h"

namespace {

constexpr int kCols = 200;
constexpr int kRows = 50;
const char* const kSeq[] = {"/usr/bin/seq", "1", "1000000", nullptr};

using qor::bench::Seconds;

// The reference: seq on a pseudo-terminal of its own, read to the end.
std::size_t PtyAlone() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
  const std::string slaveName = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    dup2(slave, 0), dup2(slave, 1), dup2(slave, 2);
    execv(kSeq[0], const_cast<char* const*>(kSeq));
    _exit(127);
  }
  std::size_t total = 0;
  char buf[64 * 1024];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) total += static_cast<std::size_t>(n);
  int st = 0;
  waitpid(pid, &st, 0);
  close(master);
  return total;
}

// The runner: the same, relayed to /dev/null and into the user screen.
bool Relayed() {
  int keys[2];
  if (pipe2(keys, O_CLOEXEC) != 0) std::abort();
  const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  qor::os::RunOptions o;
  o.Cols = kCols, o.Rows = kRows;
  qor::os::ChildProcess child;
  if (!child.Start({kSeq[0], kSeq[1], kSeq[2]}, o)) std::abort();
  const bool ok = qor::os::ChildAccess::WaitRelayedTo(child, keys[0], out).Ok();
  close(keys[0]), close(keys[1]), close(out);
  return ok;
}

void BM_SeqRelayedAndCaptured(benchmark::State& state) {
  double relayed = 0, reference = 0;
  int round = 0;
  for (auto _ : state) {
    bool ok = true;
    std::size_t bytes = 0;
    double r = 0, p = 0;
    if (round++ % 2 == 0) {
      p = Seconds([&] { bytes = PtyAlone(); });
      r = Seconds([&] { ok = Relayed(); });
    } else {
      r = Seconds([&] { ok = Relayed(); });
      p = Seconds([&] { bytes = PtyAlone(); });
    }
    if (!ok || bytes < 6888896) state.SkipWithError("seq did not run through");
    // The last line is on the screen.
    const qor::os::ScreenCapture c = qor::os::CapturedScreen();
    std::string row;
    for (int i = 0; i < 7; ++i) row += static_cast<char>(c.Cells[static_cast<std::size_t>((c.CursorRow - 1) * c.Cols + i)]);
    if (row != "1000000") state.SkipWithError("the screen lost the end");
    state.SetIterationTime(r);
    relayed += r;
    reference += p;
  }
  state.counters["reference_ms"] = reference * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = relayed / reference;
}
BENCHMARK(BM_SeqRelayedAndCaptured)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
