// The texts of the language file, as the core library reaches them: through
// the user interface's seam CoreSeams.Ui.LangText (core/seams.h), set at
// start-up; until then every text is empty.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

// Text Number of the language file; "" without the seam.
String LangText(int32_t Number);

}  // namespace qor
