// The arcade games' entries in the command executor's slots and in the
// table of types.
#pragma once

namespace qor {

// Fills ShellServices.Games with the falling-blocks game, Piton, Squares
// and Beast.
void InstallArcadeGames();
// Registers the stored windows, boards and panels of the falling-blocks
// game and Piton (ShellSeams.Games.RegisterTypes).
void RegisterArcadeTypes();
// Puts back what the arcade games keep while the program runs (Beast's
// players).
void ResetArcadeGames();

}  // namespace qor
