// What the calculators and organiser tools give the rest of the program:
// their persistent types, the shell's seams and the executor's service
// slots they fill, and the reset of their state.
#pragma once

namespace qor::tools {

// The calendar tool's view and window (27100, 27101).
void RegisterToolTypes();
// Fills ShellSeams.Tools.RegisterTypes and the ShellServices.Tools slots
// of the tools built (the calendar, the word dictionary); the program calls
// it once at start-up.
void InstallToolSeams();
// The tools' state as at the program's start (the tests run it before
// every test).
void ResetToolState();

}  // namespace qor::tools
