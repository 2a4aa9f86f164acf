// The creation of a directory with every missing parent.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

// Creates the directory Path (which becomes its full path) with every
// directory above it that is missing, from the first name below the root
// (a drive, or the share of a "\\server\share" name) on. Each directory
// made joins the directory tree's cache. With Ask and Miscellaneous
// ConfirmOptions bit 0x10 the first missing one is confirmed (text 432);
// any answer but Yes stops there. A directory that cannot be made is
// reported (text 209) and stops the rest. Answers the length of the part
// of the path that existed before the first directory made, when one
// that has more below it had to be made; 0 when nothing, or only the last
// name, was made, and for a path without a root. A pending break answers
// 0 at once.
uint8_t MakeDirPath(String& Path, bool Ask);

}  // namespace qor
