// The main program: start-up, the usage text and the banner.
#pragma once

#include "core/strtypes.h"

namespace qor {

// The start-up's flags: the first-start actions are due (set again when no
// desktop file could be read); command 3026 is queued once the application
// is built.
inline bool StartupPass = true;
inline bool RunAfterStart = false;

// The banner; its define line comes through ShellSeams.Games (shell/seams.h).
void ShowBanner(bool Quiet);
void ShowUsage();

// The program from start to end; answers the exit code.
int MainBody();

// The framework made ready on the console in use: reset, the persistent
// types registered, the hooks and seams of the layers installed; and what
// the run kept freed at its end.
void StartFramework();
void StopFramework();

}  // namespace qor
