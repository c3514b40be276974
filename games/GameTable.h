#pragma once
// The game table: the seven profiles the tool knows, in the order of the game selection list.
// Shared by the window, the command line and the tests.
#include <memory>
#include <vector>

#include "games/VeskGame.h"
#include "payloads/Payloads.h"

namespace vesk::games {

using TGameList = std::vector<std::unique_ptr<TVeskGame>>;

// Row 0 is the placeholder behind "<select game>": neither given overrides nor initialized. Every
// other row gets its Steam app id, name overrides, plugin name, payloads and control identifiers
// and is then detected: in the places the environment's locator gives for that game when it has
// one (as TGameEnvironment::System() does on Linux), else through the environment's registry.
// The profiles keep pointers into `payloads`, which must outlive them.
TGameList BuildGameTable(const TGameEnvironment& environment, const payloads::TPayloads& payloads);

}  // namespace vesk::games
