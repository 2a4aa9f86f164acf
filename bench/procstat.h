// What the benchmarks read of the process and the file system around the
// work they measure: the resident memory, and the bare directory walk the
// listings are measured against.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qor::bench {

// The process's resident bytes.
inline int64_t ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f || std::fscanf(f, "%ld %ld", &pages, &resident) != 2) std::abort();
  std::fclose(f);
  return static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

// The reference: every entry but "." and ".." read and stat'ed.
inline int ReaddirAndStat(const std::string& Dir) {
  int n = 0;
  DIR* d = opendir(Dir.c_str());
  while (const dirent* e = readdir(d)) {
    struct stat st {};
    if (e->d_name[0] != '.' && fstatat(dirfd(d), e->d_name, &st, 0) == 0) ++n;
  }
  closedir(d);
  return n;
}

}  // namespace qor::bench
