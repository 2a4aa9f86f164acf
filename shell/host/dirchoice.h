// The choice of a directory that can really be entered: the file panels
// check a wanted directory with it, and fall back on it at their start.
#pragma once

#include <string_view>

#include "core/strtypes.h"

namespace qor {

// The first of Preferred (a drive that is not ready asked about with the
// system-error box, which may retry it), Alternative (empty: the current
// directory), "C:\", "C:", "A:\" and "A:" that can be entered, or the
// nearest parent of it that can: its full name without a trailing
// backslash (a root keeps it). Each try enters the directory, so the
// current drive and directory follow. Empty when none can be; the next
// hard error then fails without a box. "\\" alone is no directory; a
// network name "\\server\..." is tried as it is, never at a drive root.
String GetValidDirectory(std::string_view Preferred, std::string_view Alternative);

}  // namespace qor
