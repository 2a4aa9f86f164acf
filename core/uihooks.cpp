#include "core/uihooks.h"

#include "platform/stdcon.h"

namespace qor {
namespace {

String NoFileDialog(std::string_view, std::string_view, std::string_view, uint32_t, uint8_t) { return {}; }
uint16_t NoXltMenu(std::span<const String>) { return kCmCancel; }
void NoStatusLine(TStatusBox&, int32_t, std::string_view) {}
bool NoBreak(TStatusBox&, const String*) { return false; }

}  // namespace

uint16_t ConsoleMessageBox(std::string_view Text, std::span<const FmtArg> Params, uint32_t) {
  String s;
  FormatStr(s, Text, Params);
  os::StdErrLine(s);
  return kCmCancel;
}

TMessageBoxProc MessageBoxHook = &ConsoleMessageBox;
TFileDialogProc ExecFileDialogHook = &NoFileDialog;
TXltMenuProc XltMenuHook = &NoXltMenu;
void (*StatusBoxSetLineHook)(TStatusBox&, int32_t, std::string_view) = &NoStatusLine;
bool (*StatusBoxCheckCancelHook)(TStatusBox&, const String*) = &NoBreak;

}  // namespace qor
