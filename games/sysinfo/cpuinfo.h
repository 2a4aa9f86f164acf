// Processor identification.
#pragma once

#include "core/strtypes.h"

namespace qor {

// The build's conditional-compilation symbols as one text:
// "[DEFINES/" + symbols separated by "/" + "]".
String CompilerDefines();

}  // namespace qor
