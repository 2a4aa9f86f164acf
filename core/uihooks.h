// The calls of the core library up into the user interface. The user
// interface sets these hooks at start-up; until then each has a default
// that shows nothing and answers "cancelled".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/numfmt.h"
#include "core/strtypes.h"

namespace qor {

// Commands a box answers with.
enum : uint16_t {
  kCmOk = 10,
  kCmCancel = 11,
  kCmYes = 12,
  kCmNo = 13,
};

// The message box: Text with its FormatStr parameters, the option word
// (kind in bits 0-2, buttons in bits 8-17); answers the command of the
// button pressed. The default writes the text to standard error and
// answers kCmCancel.
using TMessageBoxProc = uint16_t (*)(std::string_view Text, std::span<const FmtArg> Params, uint32_t Options);
extern TMessageBoxProc MessageBoxHook;
uint16_t ConsoleMessageBox(std::string_view Text, std::span<const FmtArg> Params, uint32_t Options);

// The standard file dialog: the full path chosen, empty when cancelled.
// The default answers empty.
using TFileDialogProc = String (*)(std::string_view Mask, std::string_view Title, std::string_view InputLabel,
                                   uint32_t Options, uint8_t HistoryId);
extern TFileDialogProc ExecFileDialogHook;

// The translation-table menu ("XLT Menu"): item k of ItemTexts has the
// command 1000 + k; answers the command the menu ended with. The default
// answers kCmCancel.
using TXltMenuProc = uint16_t (*)(std::span<const String> ItemTexts);
extern TXltMenuProc XltMenuHook;

// A status box of the user interface that a long operation updates.
class TStatusBox;
// Replaces line Index of the box. The default does nothing.
extern void (*StatusBoxSetLineHook)(TStatusBox& Box, int32_t Index, std::string_view Text);
// One break check of the box; with a Prompt a break is confirmed by a
// question first. True when the operation is to stop. The default answers
// false.
extern bool (*StatusBoxCheckCancelHook)(TStatusBox& Box, const String* Prompt);

}  // namespace qor
