// Inside the platform: what the command runner needs of the terminal
// console while a child program runs on a pseudo-terminal of its own.
// Only platform/ uses this header (and the benchmarks that measure it).
#pragma once

#include <termios.h>

#include <cstddef>

namespace qor::os::termimpl {

// The terminal console's descriptors and the user's own terminal
// settings (as they were before the console made the line raw); false
// while no terminal console is open.
bool OpenTerminal(int& In, int& Out, termios& UserSettings);

// The relay state: the program's screen and modes off and the user's
// normal screen back, as a suspend leaves the terminal, but with RawLine
// the line raw, so that every key reaches the child's terminal as typed.
// Begin answers whether the program's screen was on; End takes the line
// back to the user's settings and, when Reenter is set, the program's
// screen back. The fatal-signal path puts the user's settings back in
// this state too.
bool BeginRelay(bool RawLine);
void EndRelay(bool Reenter);

// The terminal console's output while it has given the terminal back to
// the user (suspended, no child relayed); false otherwise.
bool UserHasTerminal(int& Out);

// Writes all of Bytes to Fd, waiting while the descriptor is full.
void WriteAll(int Fd, const char* Bytes, std::size_t Count);

// True once after the terminal changed size (SIGWINCH); the console still
// reads the new size when the program's screen comes back.
bool TakeWinch();

// True once after a break reached the program while the user had the
// terminal (Ctrl+C typed between the suspend and the moment a child took
// the line): the runner passes it on to the child, for which it was meant.
bool TakeUserBreak();

}  // namespace qor::os::termimpl
