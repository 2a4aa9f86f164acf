// The main program: start-up, the usage text and the banner.
#pragma once

#include "core/strtypes.h"

namespace qor {

// The build's define list for the banner; set by the program from the
// system-information tools. Default: no line.
extern String (*CompilerDefinesHook)();

void ShowBanner(bool Quiet);
void ShowUsage();

// The program from start to end; answers the exit code.
int MainBody();

}  // namespace qor
