// Registration of the games' persistent types; the shell's table of types
// (shell/streamtable.h) reaches it through ShellSeams.Games.
#pragma once

namespace qor {

// The falling-blocks game's and Piton's windows, boards and panels
// (6371-6376), 2048's (6377-6379).
void RegisterGameTypes();

}  // namespace qor
