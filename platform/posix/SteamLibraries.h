#pragma once
// Where Steam installs games on Linux and the Steam Deck: its roots, the libraries they list, and
// in a library, each installed app with the Proton prefix Steam gives it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vesk::platform {

struct TSteamApp {
  std::filesystem::path Library;        // the library holding the app
  std::filesystem::path InstallFolder;  // <library>/steamapps/common/<installdir>
  std::filesystem::path ProtonPrefix;   // <library>/steamapps/compatdata/<app id>/pfx
};

struct TSteamAppLookup {
  std::optional<TSteamApp> App;  // none: not installed, or its manifest was refused
  std::string Problem;           // why a manifest was refused; empty when none was
};

class TSteamLibraries {
 public:
  // ~/.steam/steam, ~/.local/share/Steam and the Flatpak's root, below the home folder given.
  static std::vector<std::filesystem::path> DefaultRoots(const std::string& home);

  // Each existing root is a library, and so is every library its steamapps/libraryfolders.vdf
  // lists; each library counts once, however many links lead to it.
  explicit TSteamLibraries(const std::vector<std::filesystem::path>& roots);

  // In the order found; each with every link resolved.
  const std::vector<std::filesystem::path>& Libraries() const { return fLibraries; }
  // Library lists that were refused, with the reason.
  const std::vector<std::string>& Problems() const { return fProblems; }

  // The first library holding a usable steamapps/appmanifest_<appId>.acf has the app, in the
  // folder its installdir names.
  TSteamAppLookup FindApp(std::uint32_t appId) const;

 private:
  void AddLibrary(const std::filesystem::path& folder);
  void AddListedLibraries(const std::filesystem::path& root);

  std::vector<std::filesystem::path> fLibraries;
  std::vector<std::string> fProblems;
};

}  // namespace vesk::platform
