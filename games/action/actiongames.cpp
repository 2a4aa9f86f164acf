/*
 * Connects the shell to the action games by storing their open functions in ShellServices.Games,
 * so callers need none of the game headers.
 */
#include "games/action/actiongames.h"

#include "games/action/cells.h"
#include "games/action/crux.h"
#include "games/action/game2048.h"
#include "games/action/maze.h"
#include "shell/base/services.h"

namespace qor {

void InstallActionGames() {
  TShellServices::TGames& g = ShellServices.Games;
  g.OpenCrux = OpenCrux;
  g.OpenPacMan = OpenPacMan;
  g.OpenSameGame = OpenSameGame;
  g.Open2048 = Open2048;
}

}  // namespace qor
