/*
 * Fills the CoreSeams.Ui hooks with functions that forward to the real boxes, converting arguments
 * and results where the types differ. InstallBoxHooks has to run before the core calls them.
 */
#include "ui/boxes/install.h"

#include "core/seams.h"
#include "ui/boxes/msgbox.h"
#include "ui/boxes/statusbox.h"
#include "ui/boxes/syserror.h"

namespace qor {

void InstallBoxHooks() {
  CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
    return static_cast<int32_t>(MessageBox(Text, Params, Options));
  };
  CoreSeams.Ui.InputBox = [](std::string_view Title, std::string_view Prompt, String& Value, int32_t Limit) {
    // Clamped before narrowing: 300 becomes 255 and not 44, and -1 becomes 0.
    const auto limit = static_cast<uint8_t>(Limit < 0 ? 0 : Limit > 255 ? 255 : Limit);
    return static_cast<int32_t>(InputBox(Title, Prompt, Value, limit, 0));
  };
  CoreSeams.Ui.StatusBoxSetLine = [](TStatusBox& Box, int32_t Index, std::string_view Text) {
    Box.SetLine(Index, Text);
  };
  CoreSeams.Ui.StatusBoxCheckCancel = [](TStatusBox& Box, const String* Prompt) {
    // A timed box answers through its own CheckCancel; other boxes go through CheckBreakView,
    // which reports in a byte.
    if (auto* timed = dynamic_cast<TTimedStatusBox*>(&Box)) return timed->CheckCancel(Prompt);
    uint8_t cancelled = 0;
    CheckBreakView(&Box, cancelled, Prompt);
    return cancelled != 0;
  };
  CoreSeams.Ui.SysErrorBox = SystemErrorBox;
  CoreSeams.Ui.SysErrorIdle = SysErrorIdle;
}

}  // namespace qor
