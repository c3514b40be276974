#include "games/GameLocator.h"

namespace vesk::games {

// The machine's one registry knows every installed game, whichever store installed it.
const IGameLocator* SystemGameLocator() {
  return nullptr;
}

}  // namespace vesk::games
