// What the calculators and organiser tools give the rest of the program:
// their persistent types, the shell's seams and the executor's service
// slots they fill, and the reset of their state.
#pragma once

namespace qor::tools {

// The calculator's expression line and result view (9301, 9302), the
// calendar tool's view and window (27100, 27101), the scheduler's
// window, list and event list (27002-27004).
void RegisterToolTypes();
// Fills ShellSeams.Tools.RegisterTypes, the scheduler's seams of the
// application (its loading, its tick, its end) and the ShellServices.Tools
// slots of the tools built (the calculator, the calendar, the word
// dictionary, the scheduler) and the editor's calls of the calculator's
// engines; the program calls it once at start-up.
void InstallToolSeams();
// The tools' state as at the program's start (the tests run it before
// every test).
void ResetToolState();

}  // namespace qor::tools
