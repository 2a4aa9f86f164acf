// The shell's calls into the subsystems above it (its seams), one struct per
// subsystem that provides them, each call with a safe default. The program
// sets them at start-up (shell/main/qor.cpp); `ShellSeams = TShellSeams()`
// puts all back (the shell's test kit does it before every test). A new
// call goes into its provider's struct here; docs/shell.md lists them.
#pragma once

#include "core/strtypes.h"

namespace qor {

struct TShellSeams {
  // What the system-information tools (games/) give the shell.
  struct TFromGames {
    // The build's define list for the banner; nullptr: no line.
    String (*CompilerDefines)() = nullptr;
  } Games;
};
extern TShellSeams ShellSeams;

}  // namespace qor
