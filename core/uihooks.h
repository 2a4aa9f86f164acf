// The calls of the core library up into the user interface besides the
// message and input boxes (core/boxhooks.h). The user interface sets these
// hooks at start-up; until then each shows nothing and answers
// "cancelled".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// The standard file dialog: the full path chosen, empty when cancelled.
using TFileDialogProc = String (*)(std::string_view Mask, std::string_view Title, std::string_view InputLabel,
                                   uint32_t Options, uint8_t HistoryId);
extern TFileDialogProc ExecFileDialogHook;

// The translation-table menu ("XLT Menu"): item k of ItemTexts has the
// command 1000 + k; answers the command the menu ended with.
using TXltMenuProc = int32_t (*)(std::span<const String> ItemTexts);
extern TXltMenuProc XltMenuHook;

// A status box of the user interface that a long operation updates.
class TStatusBox;
// Replaces line Index of the box.
extern void (*StatusBoxSetLineHook)(TStatusBox& Box, int32_t Index, std::string_view Text);
// One break check of the box; with a Prompt a break is confirmed by a
// question first. True when the operation is to stop.
extern bool (*StatusBoxCheckCancelHook)(TStatusBox& Box, const String* Prompt);

}  // namespace qor
