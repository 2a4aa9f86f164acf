// The board games' entries in the command executor's slots.
#pragma once

namespace qor {

// Fills ShellServices.Games with Gomoku, Minesweeper, Life, Maxit, Memory
// and Puzzle.
void InstallBoardGames();

}  // namespace qor
