// The start of the terminal programs the tmux tests drive: the log file
// named by the first argument, the terminal console installed and the
// screen opened. A program without a log file ends with exit code 2, one
// without a terminal with 3.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/args.h"
#include "platform/console.h"
#include "ui/screen/screen.h"

namespace qor::test {

inline std::FILE* OpenTerminalProgram(int argc, char** argv) {
  if (argc < 2) std::exit(2);
  os::SetProgramArgs(argc, argv);
  std::FILE* log = std::fopen(argv[1], "w");
  if (!log) std::exit(2);
  os::ConsoleBackend* term = os::OpenTerminalConsole();
  if (!term) std::exit(3);
  os::SetConsole(term);
  InitScreenUnit();
  InitVideo();
  return log;
}

}  // namespace qor::test
