#pragma once
// Games on Linux and the Steam Deck run inside Wine prefixes: $WINEPREFIX when set, the Proton
// prefix Steam keeps for each game it installed, and ~/.wine, tried in that order.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "games/GameLocator.h"
#include "platform/posix/PosixEnvironment.h"
#include "platform/posix/PosixKnownFolders.h"
#include "platform/posix/SteamLibraries.h"
#include "platform/posix/WineRegistry.h"

namespace vesk::games {

class TWineGameLocator final : public IGameLocator {
 public:
  // Looks in the Steam libraries of the roots given (TSteamLibraries::DefaultRoots for the user's
  // own) and in the environment's Wine prefixes.
  TWineGameLocator(platform::TPosixEnvironment environment,
                   const std::vector<std::filesystem::path>& steamRoots);

  TGameLookup Lookup(std::uint32_t steamAppId) const override;

 private:
  struct TPrefixServices {
    std::unique_ptr<platform::TWineRegistry> Registry;
    std::unique_ptr<platform::TPosixKnownFolders> KnownFolders;
  };

  // Each prefix's registry and folders are read once and kept for the games that point at them.
  TGameEnvironment PrefixEnvironment(const std::filesystem::path& prefix) const;
  std::string SteamLibrariesText() const;

  platform::TPosixEnvironment fEnvironment;
  platform::TSteamLibraries fSteam;
  mutable std::mutex fLock;
  mutable std::map<std::filesystem::path, TPrefixServices> fPrefixes;
};

}  // namespace vesk::games
