// What the benchmarks that measure against a program of the system share:
// a directory of the run's own (removed at exit) mapped as drive P, a
// program run with its output to /dev/null, and rounds in which the
// reference and the program's own work take turns to go first. "ratio" is
// the sum of the program's times over the sum of the reference's.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"

extern char** environ;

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

// A program with its output to /dev/null, waited for; with CLocale in the
// C locale.
inline void RunQuiet(const std::vector<const char*>& Argv, bool CLocale) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> env;
  std::string lc = "LC_ALL=C";
  for (char** e = environ; *e; ++e)
    if (!CLocale || std::string_view(*e).substr(0, 7) != "LC_ALL=") env.push_back(*e);
  if (CLocale) env.push_back(lc.data());
  env.push_back(nullptr);
  std::vector<char*> argv;
  for (const char* a : Argv) argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) std::abort();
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
