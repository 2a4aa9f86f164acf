// The action games' entries in the command executor's slots.
#pragma once

namespace qor {

// Fills ShellServices.Games with Crux, the maze game, the colour cells and
// 2048.
void InstallActionGames();

}  // namespace qor
