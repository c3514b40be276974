/*
 * Answers a game lookup with places to try, each carrying the registry and known folders of one
 * Wine prefix. Lookup adds the places in the order they are to be tried, and PrefixEnvironment
 * supplies each one's services from a cache shared by this locator's lookups. The places hold
 * plain pointers into that cache, so the locator must outlive them. SystemGameLocator keeps one
 * locator for the whole process.
 */
#include "games/posix/WineGameLocator.h"

#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace vesk::games {

using platform::FolderExists;
using platform::FromFsPath;

TWineGameLocator::TWineGameLocator(platform::TPosixEnvironment environment,
                                   const std::vector<fs::path>& steamRoots)
    : fEnvironment(std::move(environment)), fSteam(steamRoots) {}

TGameLookup TWineGameLocator::Lookup(std::uint32_t steamAppId) const {
  TGameLookup lookup;
  std::vector<std::string> searched;
  const auto addWinePrefix = [&](const fs::path& prefix, const std::string& note) {
    TGamePlace place{PrefixEnvironment(prefix), false};
    place.Environment.Description = "Wine prefix " + FromFsPath(prefix) + note;
    searched.push_back(place.Environment.Description);
    lookup.Places.push_back(std::move(place));
  };

  if (!fEnvironment.WinePrefix.empty())
    addWinePrefix(platform::ToFsPath(fEnvironment.WinePrefix), " ($WINEPREFIX)");

  // Recorded before the app is looked for, so Searched mentions Steam even when the game isn't
  // found there.
  searched.push_back(SteamLibrariesText());
  lookup.Problems = fSteam.Problems();
  if (steamAppId != 0) {
    const platform::TSteamAppLookup app = fSteam.FindApp(steamAppId);
    if (!app.Problem.empty()) lookup.Problems.push_back(app.Problem);
    if (app.App) {
      TGamePlace place{PrefixEnvironment(app.App->ProtonPrefix), true};
      place.Environment.DefaultRoot = FromFsPath(app.App->InstallFolder);
      place.Environment.Description = "Steam library " + FromFsPath(app.App->Library) +
                                      ", Proton prefix " + FromFsPath(app.App->ProtonPrefix);
      // Proton makes the prefix when the game first starts; until then its folders are a guess.
      if (!FolderExists(app.App->ProtonPrefix))
        place.Environment.Description += " (not created yet: start the game once)";
      lookup.Places.push_back(std::move(place));
    }
  }

  if (!fEnvironment.Home.empty())
    addWinePrefix(platform::ToFsPath(fEnvironment.Home) / ".wine", "");

  // With $WINEPREFIX at /a, no Steam library and the home folder /h, this gives "Wine prefix /a
  // ($WINEPREFIX); no Steam library; Wine prefix /h/.wine".
  for (const std::string& text : searched)
    lookup.Searched.append(lookup.Searched.empty() ? "" : "; ").append(text);
  return lookup;
}

TGameEnvironment TWineGameLocator::PrefixEnvironment(const fs::path& prefix) const {
  // Held while a new entry is filled, so a second thread waits for it instead of building its own
  // or seeing it half made.
  const std::lock_guard<std::mutex> guard(fLock);
  TPrefixServices& services = fPrefixes[prefix];
  if (!services.Registry) {
    platform::TPosixEnvironment environment = fEnvironment;
    environment.WinePrefix = FromFsPath(prefix);
    services.Registry = std::make_unique<platform::TWineRegistry>(prefix);
    services.KnownFolders = std::make_unique<platform::TPosixKnownFolders>(environment);
  }
  TGameEnvironment environment{services.Registry.get(), services.KnownFolders.get()};
  environment.WinePrefix = FromFsPath(prefix);
  return environment;
}

std::string TWineGameLocator::SteamLibrariesText() const {
  if (fSteam.Libraries().empty()) return "no Steam library";
  std::string text = "Steam libraries ";
  for (std::size_t i = 0; i < fSteam.Libraries().size(); ++i)
    text.append(i == 0 ? "" : ", ").append(FromFsPath(fSteam.Libraries()[i]));
  return text;
}

const IGameLocator* SystemGameLocator() {
  // Built on the first call, so later changes to the process environment aren't seen. The mutex
  // makes the locator immovable, hence the lambda returns a temporary that is constructed in
  // place.
  static const TWineGameLocator locator = [] {
    platform::TPosixEnvironment environment = platform::TPosixEnvironment::FromProcess();
    // Must come before the move below, which may leave Home empty.
    const auto roots = platform::TSteamLibraries::DefaultRoots(environment.Home);
    return TWineGameLocator(std::move(environment), roots);
  }();
  return &locator;
}

}  // namespace vesk::games
