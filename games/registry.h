// Registration of the games' persistent types; the shell's table of types
// (shell/streamtable.h) reaches it through ShellSeams.Games.
#pragma once

namespace qor {

// 2048's window, board and side panel (6377-6379).
void RegisterGameTypes();

}  // namespace qor
