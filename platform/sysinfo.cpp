/*
 * Answers from uname, getpid and /proc/meminfo, with a fallback value where a query fails.
 */
#include "platform/sysinfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qor::os {

std::string OsName() {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return u.sysname;
}

OsVersion QueryOsVersion() {
  utsname u{};
  OsVersion v;
  if (uname(&u) != 0) return v;
  char* p = u.release;
  // Each strtol leaves p at the first character it did not take, so "6.8.0-45" gives 6, 8, 0, and
  // "6.8-rc1" leaves Revision at 0.
  v.Major = static_cast<int>(std::strtol(p, &p, 10));
  if (*p == '.') v.Minor = static_cast<int>(std::strtol(p + 1, &p, 10));
  if (*p == '.') v.Revision = static_cast<int>(std::strtol(p + 1, &p, 10));
  return v;
}

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

int64_t AvailableMemory() {
  FILE* f = std::fopen("/proc/meminfo", "re");
  if (!f) return -1;
  int64_t bytes = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "MemAvailable:", 13) != 0) continue;
    char* end = nullptr;
    const long long kb = std::strtoll(line + 13, &end, 10);
    // Without digits end stays at the start and the result remains -1; 2048 kB becomes 2097152
    // bytes.
    if (end != line + 13 && kb >= 0) bytes = static_cast<int64_t>(kb) * 1024;
    break;
  }
  std::fclose(f);
  return bytes;
}

}  // namespace qor::os
