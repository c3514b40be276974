#pragma once
// Where each game is looked for when one registry does not serve them all: on Linux every game
// Steam runs through Proton has a Wine prefix of its own, beside the user's own Wine prefixes.
#include <cstdint>
#include <string>
#include <vector>

#include "games/BethesdaGame.h"

namespace vesk::games {

struct TGamePlace {
  TGameEnvironment Environment;
  // The place itself says the game is installed there (Steam has it), so the game counts as found
  // there even when its master file is missing.
  bool isInstalled = false;
};

struct TGameLookup {
  std::vector<TGamePlace> Places;     // in the order they are tried; the first that finds it wins
  std::string Searched;               // every place looked in, for the user
  std::vector<std::string> Problems;  // files refused on the way, with the reason
};

class IGameLocator {
 public:
  virtual ~IGameLocator() = default;
  // The places for the game of that Steam app id (0: a game Steam does not know).
  virtual TGameLookup Lookup(std::uint32_t steamAppId) const = 0;
};

// This system's locator, living as long as the process; null where one registry serves every game
// (Windows).
const IGameLocator* SystemGameLocator();

}  // namespace vesk::games
