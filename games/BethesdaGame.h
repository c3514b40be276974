#pragma once
// One installed game of the family: its names, where the registry says it is installed, and the
// folders and files derived from that. Knows nothing of the tool (TVeskGame adds that).
#include <string>

#include "platform/KnownFolders.h"
#include "platform/Registry.h"

namespace vesk::games {

class IGameLocator;

// Where games look for their installation and for the user's folders. The pointers are not owned;
// what they point to must outlive the games.
struct TGameEnvironment {
  const platform::IRegistry* Registry;
  const platform::IKnownFolders* KnownFolders;
  // The installation root when the registry leads to none that holds the master file: the game's
  // Steam install folder, for one. Empty: none.
  std::string DefaultRoot = {};
  // Where this environment looks, for the user: "Wine prefix /home/me/.wine".
  std::string Description = {};
  // For the game table: when set, each game is looked for in the places this gives for it, and the
  // fields above serve only the games found in none of them.
  const IGameLocator* Locator = nullptr;
  // The Wine prefix the game runs in, where Windows programs for it are started; empty on Windows
  // and when no prefix is known.
  std::string WinePrefix = {};

  // The machine's registry and the current user's folders; on Linux, with each game looked for in
  // its own Wine or Proton prefix.
  static TGameEnvironment System();
};

class TBethesdaGame {
 public:
  // Create: stores the names, fills the other fields from them and from the user's folders, and
  // runs Initialize when autoInit is set.
  TBethesdaGame(std::string shortName, std::string name, bool autoInit,
                TGameEnvironment environment = TGameEnvironment::System());
  virtual ~TBethesdaGame() = default;

  // Gives one name to the configuration file and folder, the master file, the per-user folder and
  // the registry key (not to Name or ShortName). Meant for use before Initialize.
  void SetAllNames(const std::string& name);

  // Looks the installation up and derives every path. Appends the suffixes, so it runs exactly
  // once. A registry entry it cannot use leaves the game undetected and says why in
  // DetectionError; it does not throw for that.
  void Initialize();

  std::string Name;              // display name, "Skyrim Special Edition"
  std::string ShortName;         // "SSE"
  std::string ConfigFileName;    // after Initialize: with ".ini"
  std::string ConfigFolderName;  // after Initialize: the game's folder below My Games
  std::string ConfigPath;        // My Games; after Initialize: the game's INI file
  std::string DataFileName;      // after Initialize: the master file, with ".esm"
  std::string DataFilePath;
  std::string DataFolderName = "Data";
  std::string DataFolderPath;  // holds the root between lookup and derivation
  std::string RootFolderPath;  // the installation root; empty when not found
  std::string AppDataName;
  std::string AppDataPath;  // local application data; after Initialize: the game's folder there
  std::string RegKeyName;   // after Initialize: with a trailing "\"
  bool isAlternativeRegPath = false;  // look in the uninstall keys for "Path" instead
  bool isValidPath = false;           // the master file exists

  // Why the registry's entry could not be used (a value that is not text, a path with characters
  // not allowed in paths), for a log line; empty when there was nothing to refuse.
  std::string DetectionError;
  // Where the game was found (a Steam library and its Proton prefix, a Wine prefix), or where it
  // was looked for in vain; for the user. Empty when the environment does not say.
  std::string DetectedIn;
  // The Wine prefix of the place the game was looked up in (TGameEnvironment::WinePrefix).
  std::string WinePrefix;

 protected:
  // RootFolderPath := the root waiting in DataFolderPath, then the data folder, the master file and
  // isValidPath from it. Throws platform::EPathError for a root not allowed as a path.
  void DeriveFromRoot();

 private:
  void ReadInstallPath();
  void TakeInstallPath(const platform::TRegistryValue& value, const std::string& where);

  TGameEnvironment fEnvironment;
};

}  // namespace vesk::games
