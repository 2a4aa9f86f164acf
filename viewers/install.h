// What the file viewers give the rest of the program: the executor's
// service slots they fill, and the reset of their state.
#pragma once

namespace qor {

// Fills the ShellServices.Viewers slots of the viewers built (the number
// converter's dialog, the HTML viewer) and the shell's seams of the
// viewers (the mail viewers, the hex viewer's window, the viewers' types:
// the hex and the HTML viewer's); the program calls it once at start-up.
void InstallViewerServices();
// The viewers' state as at the program's start (the tests run it before
// every test): the converter's value zero, the header report's records
// empty, the hex viewer's find and replace records and the HTML viewer's
// search options and text empty.
void ResetViewerState();

}  // namespace qor
