// What the benchmarks that measure against a program of the system share:
// a directory of the run's own (removed at exit) mapped as drive P, the
// quiet runner of bench/runquiet.h, and rounds in which the
// reference and the program's own work take turns to go first. "ratio" is
// the sum of the program's times over the sum of the reference's.
#pragma once

#include <benchmark/benchmark.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "bench/runquiet.h"
#include "platform/fs.h"

namespace qor::bench {

inline std::string& RunDirName() {
  static std::string dir;
  return dir;
}

// The directory, made on the first call and mapped as P:.
inline const std::string& RunDir() {
  std::string& dir = RunDirName();
  if (!dir.empty()) return dir;
  const char* tmp = std::getenv("TMPDIR");
  dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-bench-XXXXXX";
  if (!mkdtemp(dir.data())) std::abort();
  std::atexit([] {
    nftw(RunDirName().c_str(), [](const char* Path, const struct stat*, int, struct FTW*) { return remove(Path); },
         16, FTW_DEPTH | FTW_PHYS);
  });
  setenv("QORDRIVES", ("P=" + dir).c_str(), 1);
  os::ReloadDrives();
  return dir;
}

// Round after round Reference and Ours (each answering its seconds) take
// turns to go first; the ratio of the sums is reported.
inline void Compare(benchmark::State& State, const std::function<double()>& Reference,
                    const std::function<double()>& Ours) {
  double ours = 0, reference = 0;
  int round = 0;
  for (auto _ : State) {
    double o = 0, r = 0;
    if (round++ % 2 == 0) {
      r = Reference();
      o = Ours();
    } else {
      o = Ours();
      r = Reference();
    }
    State.SetIterationTime(o);
    ours += o;
    reference += r;
  }
  State.counters["reference_ms"] = reference * 1e3 / static_cast<double>(State.iterations());
  State.counters["ratio"] = ours / reference;
}

}  // namespace qor::bench
