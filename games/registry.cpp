/*
 * One call registers the arcade types, then the 2048 types.
 */
#include "games/registry.h"

#include "games/action/game2048.h"
#include "games/arcade/arcadegames.h"

namespace qor {

void RegisterGameTypes() {
  RegisterArcadeTypes();
  Register2048Types();
}

}  // namespace qor
