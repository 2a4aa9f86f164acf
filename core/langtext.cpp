#include "core/langtext.h"

namespace qor {

String (*LangTextHook)(int32_t Number) = nullptr;

String LangText(int32_t Number) { return LangTextHook ? LangTextHook(Number) : String(); }

}  // namespace qor
