// The quick-run file (qor.xrn): up to ten numbered command sections that
// Ctrl+Shift+F1 to Ctrl+Shift+F10 run.
//
// A section begins with a header ">" [mode] number, the mode one of "[",
// "]", ">", "<" and blanks allowed in the number; while headers are looked
// for, everything from a line's first ";" on is a comment. Its body runs
// to the next line beginning with ">": lines trimmed, empty ones and those
// beginning with ";" skipped, "<=" + text the parameter's preset (as
// written), "<" + text its prompt; both, and "%3", "$3" or "${3}" in a
// line, make the section ask for the parameter. Every other line is a
// command, its macros expanded for the shell.
//
// The section's script removes itself and the panels' list files when it
// ends and keeps the status of its commands. Without a mode it is the
// temporary batch file; with one it is a script of its own (the first free
// z<k>.sh of the swap directory, k from 1 to 99) that first changes into
// the current directory. The current directory's file counts first (when
// the user may trust it, shell/running/cmdfiles.h), then the home directory's.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

// Section Number (1-10): true when it was found, its script written and
// its parameter (when asked for) confirmed; Command is then the command
// that runs it (program text, as command 11011 carries it: the processor
// and the script, each quoted). False for a missing file or section and a
// script that cannot be written.
bool QuickRun(int32_t Number, String& Command);

}  // namespace qor
