// The main program: start-up, the usage text and the banner.
#pragma once

#include "core/strtypes.h"

namespace qor {

// The banner; its define line comes through ShellSeams.Games (shell/seams.h).
void ShowBanner(bool Quiet);
void ShowUsage();

// The program from start to end; answers the exit code.
int MainBody();

}  // namespace qor
