/*
 * Points each user-interface hook at a local function that ignores its arguments and returns a
 * neutral answer, so that a hook can be called without a null test before the user interface sets
 * it.
 */
#include "core/uihooks.h"

#include "core/boxhooks.h"

namespace qor {
namespace {

String NoFileDialog(std::string_view, std::string_view, std::string_view, uint32_t, uint8_t) { return {}; }
int32_t NoXltMenu(std::span<const String>) { return kCmCancel; }
void NoStatusLine(TStatusBox&, int32_t, std::string_view) {}
bool NoBreak(TStatusBox&, const String*) { return false; }

}  // namespace

TFileDialogProc ExecFileDialogHook = &NoFileDialog;
TXltMenuProc XltMenuHook = &NoXltMenu;
void (*StatusBoxSetLineHook)(TStatusBox&, int32_t, std::string_view) = &NoStatusLine;
bool (*StatusBoxCheckCancelHook)(TStatusBox&, const String*) = &NoBreak;

}  // namespace qor
