// What the host system tells about itself.
#pragma once

#include <cstdint>
#include <string>

namespace qor::os {

struct OsVersion {
  int Major = 0;
  int Minor = 0;
  int Revision = 0;
};

// The kernel's name ("Linux") and version numbers.
std::string OsName();
OsVersion QueryOsVersion();
uint32_t ProcessId();
// The memory the system can still give without swapping (MemAvailable of
// /proc/meminfo) in bytes; -1 when it cannot be read.
int64_t AvailableMemory();

}  // namespace qor::os
