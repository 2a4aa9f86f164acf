#include "games/registry.h"

#include "games/action/game2048.h"

namespace qor {

void RegisterGameTypes() { Register2048Types(); }

}  // namespace qor
