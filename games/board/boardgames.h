// The board games' entries in the command executor's slots.
#pragma once

namespace qor {

// Fills ShellServices.Games with Gomoku, Minesweeper, Life, Maxit, Memory
// and Puzzle.
void InstallBoardGames();
// Puts back what the board games keep while the program runs (Maxit's
// setup).
void ResetBoardGames();

}  // namespace qor
