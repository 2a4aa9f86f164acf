#include "games/board/boardgames.h"

#include "games/board/gomoku.h"
#include "games/board/mines.h"
#include "shell/services.h"

namespace qor {

void InstallBoardGames() {
  TShellServices::TGames& g = ShellServices.Games;
  g.OpenGomoku = OpenGomoku;
  g.NewMinesWindow = NewMinesWindow;
}

}  // namespace qor
