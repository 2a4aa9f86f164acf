// Command-line switches, the fatal stop and the system version line.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// The index (1 ...) of the first command-line parameter whose upper-cased
// text begins with Switch (callers pass it upper-cased); when none does and
// Switch begins with '/', the same search with '-' in its place; 0 when
// absent.
int32_t SwitchPos(std::string_view Switch);

// The system's major version, ".", the minor version, " rev. " and the
// revision, e.g. "6.1 rev. 0".
String OsVersionStr();

}  // namespace qor
