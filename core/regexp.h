// The regular-expression layer on the 8-bit PCRE2 library.
#pragma once

#include "core/strtypes.h"

namespace qor {

// The library's version text, e.g. "10.42 2022-12-11".
String PcreVersionStr();

}  // namespace qor
