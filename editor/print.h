// Printing from the editor: the text or its block written to a new print
// file in the swap directory, which the application then hands to the
// host's printing (command 3056 with the file's name).
#pragma once

#include <cstdint>
#include <string>

#include "ui/screen/events.h"

namespace qor {

class TEditor;

// The progress bar after line Done of Total: 25 cells, the first
// Done * 25 / Total full blocks, the rest shaded.
std::string PrintProgressBar(int32_t Done, int32_t Total);

// The block (BlockOnly, when one is shown) or the whole text printed.
void PrintText(TEditor& E, bool BlockOnly);
// Commands 3075 (the block) and 3049 (the text).
void RunPrintCommand(TEditor& E, uint32_t Command, TEvent& Event);

}  // namespace qor
