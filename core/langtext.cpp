/*
 * Fetches texts through a hook that is tested on every call.
 */
#include "core/langtext.h"

#include "core/seams.h"

namespace qor {

String LangText(int32_t Number) { return CoreSeams.Ui.LangText ? CoreSeams.Ui.LangText(Number) : String(); }

}  // namespace qor
