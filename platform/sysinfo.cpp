#include "platform/sysinfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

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
  v.Major = static_cast<int>(std::strtol(p, &p, 10));
  if (*p == '.') v.Minor = static_cast<int>(std::strtol(p + 1, &p, 10));
  if (*p == '.') v.Revision = static_cast<int>(std::strtol(p + 1, &p, 10));
  return v;
}

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace qor::os
