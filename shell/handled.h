// The table of the commands that something in the program carries out.
//
// A command of the menu bar or the status line that nothing carries out
// is disabled when the application starts (DisableUnhandledCommands), so
// the user sees it grey and its hot key does nothing; a subsystem that
// brings a command adds it to the table.
#pragma once

#include <cstdint>

namespace qor {

class TView;

// Whether something in the program carries Command out: the application,
// the framework's views (the menu bar, the desktop, the windows), the
// executor (its table, for the commands whose service is there); later
// subsystems add theirs to the table (shell/handled.cpp).
bool CommandHandled(uint32_t Command);

// Disables every command of the menu bar's tree and the status line's
// definitions that CommandHandled does not know, except the commands of
// the dialogs' buttons (10-14).
void DisableUnhandledCommands(TView* MenuBar, TView* StatusLine);

// The commands the executor carries out at once from the event fetch,
// even while a modal view runs.
bool RunsAtOnce(uint32_t Command);

}  // namespace qor
