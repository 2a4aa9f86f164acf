/*
 * Holds the one CoreSeams object and those defaults that need boxhooks.h, which answer for an
 * absent user without showing a box.
 */
#include "core/seams.h"

#include "core/boxhooks.h"

namespace qor {

TCoreSeams CoreSeams;

int32_t TCoreSeams::TFromUi::SilentMessageBox(std::string_view, std::span<const FmtArg>, uint32_t Options) {
  return DefaultBoxAnswer(Options);
}

// The String& is left untouched, so the caller's value survives the cancel.
int32_t TCoreSeams::TFromUi::SilentInputBox(std::string_view, std::string_view, String&, int32_t) { return kCmCancel; }

int32_t TCoreSeams::TFromUi::QuietAbort(int32_t Code, int32_t Drive) {
  LogSysError(Code, Drive);
  UserAbort = true;
  return kSysErrAbort;
}

int32_t TCoreSeams::TFromUi::NoXltMenu(std::span<const String>) { return kCmCancel; }

}  // namespace qor
