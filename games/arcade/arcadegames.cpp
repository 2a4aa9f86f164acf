/*
 * Hooks the arcade games into the shell: their open functions go into the slots of
 * ShellServices.Games, and the stored views of two of them go into the stream type table.
 */
#include "games/arcade/arcadegames.h"

#include "core/streams.h"
#include "games/arcade/beast.h"
#include "games/arcade/blocks.h"
#include "games/arcade/piton.h"
#include "games/arcade/squares.h"
#include "shell/base/services.h"
#include "ui/windows/windows.h"

namespace qor {

void InstallArcadeGames() {
  TShellServices::TGames& g = ShellServices.Games;
  g.OpenTetris = OpenBlocks;
  g.OpenPiton = OpenPiton;
  g.OpenSquares = OpenSquares;
  g.OpenBeast = OpenBeast;
}

void RegisterArcadeTypes() {
  // Function statics are built on the first call and live until the program ends, so the
  // references passed to RegisterType stay valid.
  static TStreamRec blocksWindow = WindowStreamRec<TBlocksWindow>();
  static TStreamRec blocksBoard = StreamRec<TBlocksBoard>();
  static TStreamRec blocksPanel = StreamRec<TBlocksPanel>();
  static TStreamRec pitonWindow = WindowStreamRec<TPitonWindow>();
  static TStreamRec pitonBoard = StreamRec<TPitonBoard>();
  static TStreamRec pitonPanel = StreamRec<TPitonPanel>();
  for (TStreamRec* r : {&blocksWindow, &blocksBoard, &blocksPanel, &pitonWindow, &pitonBoard, &pitonPanel})
    RegisterType(*r);
}

void ResetArcadeGames() { ResetBeastPlayers(); }

}  // namespace qor
