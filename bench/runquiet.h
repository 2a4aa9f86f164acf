// A program the benchmarks measure against, run with its output to
// /dev/null and waited for.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace qor::bench {

// Argv[0] is looked up on the PATH; with CLocale it runs with LC_ALL=C.
// An exit code above 1 (grep's "nothing found") aborts the benchmark.
inline void RunQuiet(const std::vector<const char*>& Argv, bool CLocale = false) {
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

}  // namespace qor::bench
