/*
 * Puts the functions that open six board games into the shell's service table, through which the
 * shell can start them, and sets Maxit's setup record back to its defaults.
 */
#include "games/board/boardgames.h"

#include "games/board/gomoku.h"
#include "games/board/life.h"
#include "games/board/maxit.h"
#include "games/board/memory.h"
#include "games/board/puzzle.h"
#include "games/board/mines.h"
#include "shell/base/services.h"

namespace qor {

void InstallBoardGames() {
  TShellServices::TGames& g = ShellServices.Games;
  g.OpenGomoku = OpenGomoku;
  g.NewMinesWindow = NewMinesWindow;
  g.OpenLife = OpenLife;
  g.OpenMaxit = OpenMaxit;
  g.OpenMemoryGame = OpenMemory;
  g.OpenPuzzle = OpenPuzzle;
}

void ResetBoardGames() { MaxitSetupRec = TMaxitSetupRec(); }

}  // namespace qor
