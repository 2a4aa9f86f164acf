// The texts of the language file, as the core library reaches them. The
// language file belongs to the user-interface layer, which sets
// LangTextHook at start-up; until then every text is empty.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

extern String (*LangTextHook)(int32_t Number);

// Text Number of the language file; "" without the hook.
String LangText(int32_t Number);

}  // namespace qor
