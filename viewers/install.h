// What the file viewers give the rest of the program: the executor's
// service slots they fill, and the reset of their state.
#pragma once

namespace qor {

// Fills the ShellServices.Viewers slots of the viewers built (the number
// converter's dialog) and the shell's seams of the viewers (the hex
// viewer's window, the viewers' types); the program calls it once at
// start-up.
void InstallViewerServices();
// The viewers' state as at the program's start (the tests run it before
// every test): the converter's value zero, the header report's records
// empty, the hex viewer's find and replace records empty.
void ResetViewerState();

}  // namespace qor
