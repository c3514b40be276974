/*
 * Finds one game's installation and turns a few bare names into full paths. The constructor fills
 * the name fields and the user's folders; names may then be changed until Initialize, which reads
 * the root from the registry, tries the environment's default root if that gives no master file,
 * and derives the configuration and per-user paths. DataFolderPath carries the root from the
 * lookup to DeriveFromRoot, which replaces it with the data folder. A registry entry that cannot
 * be used is reported in DetectionError and leaves DataFolderPath as it was.
 */
#include "games/BethesdaGame.h"

#include <algorithm>

#include "games/GameLocator.h"
#include "platform/Paths.h"

namespace vesk::games {
namespace {

using platform::JoinPath;
using platform::MatchPathCase;
using platform::TRegistryStatus;

struct TRegistryKeys {
  std::string_view Plain;
  std::string_view Redirected;  // the 32-bit view on 64-bit Windows, where the games register
  std::string_view ValueName;
};

constexpr TRegistryKeys kPublisherKeys = {"\\SOFTWARE\\Bethesda Softworks\\",
                                          "\\SOFTWARE\\WOW6432Node\\Bethesda Softworks\\",
                                          "Installed Path"};
constexpr TRegistryKeys kUninstallKeys = {
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
    "\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\", "Path"};

// Registry paths always use "\", whatever the file system's separator; a rooted name wins.
std::string KeyPath(std::string_view parent, const std::string& name) {
  return name.starts_with('\\') ? name : std::string(parent) + name;
}

}  // namespace

TGameEnvironment TGameEnvironment::System() {
  return {&platform::SystemRegistry(), &platform::SystemKnownFolders(), "", "",
          SystemGameLocator()};
}

TBethesdaGame::TBethesdaGame(std::string shortName, std::string name, bool autoInit,
                             TGameEnvironment environment)
    : Name(std::move(name)),
      ShortName(std::move(shortName)),
      WinePrefix(environment.WinePrefix),
      fEnvironment(environment) {
  // Reads the member, since the parameter has been moved from.
  SetAllNames(Name);
  ConfigPath = JoinPath(fEnvironment.KnownFolders->Documents(), "My Games");
  AppDataPath = fEnvironment.KnownFolders->LocalAppData();
  if (autoInit) Initialize();
}

void TBethesdaGame::SetAllNames(const std::string& name) {
  ConfigFileName = name;
  ConfigFolderName = name;
  DataFileName = name;
  AppDataName = name;
  RegKeyName = name;
}

void TBethesdaGame::Initialize() {
  // Has to precede ReadInstallPath, which joins it to the parent key: "Fallout4" is looked up as
  // "\SOFTWARE\WOW6432Node\Bethesda Softworks\Fallout4\".
  RegKeyName += "\\";
  ReadInstallPath();
  DataFileName += ".esm";
  DeriveFromRoot();
  if (!isValidPath && !fEnvironment.DefaultRoot.empty()) {
    // The first derivation replaced the root with the data folder, so a root has to be put in
    // again before deriving a second time.
    DataFolderPath = fEnvironment.DefaultRoot;
    DeriveFromRoot();
  }
  ConfigFileName += ".ini";
  // ConfigPath is still My Games here; the next line replaces it with the INI path built on this
  // folder, so the two cannot be swapped.
  ConfigFolderName = MatchPathCase(JoinPath(ConfigPath, ConfigFolderName));
  ConfigPath = MatchPathCase(JoinPath(ConfigFolderName, ConfigFileName));
  AppDataPath = MatchPathCase(JoinPath(AppDataPath, AppDataName));
}

void TBethesdaGame::DeriveFromRoot() {
  RootFolderPath = DataFolderPath;
  DataFolderPath = MatchPathCase(JoinPath(DataFolderPath, DataFolderName));
  DataFilePath = MatchPathCase(JoinPath(DataFolderPath, DataFileName));
  isValidPath = platform::FileExists(DataFilePath);
}

// The redirected key first, then the plain one; when neither exists DataFolderPath is left as it
// is.
void TBethesdaGame::ReadInstallPath() {
  const TRegistryKeys& keys = isAlternativeRegPath ? kUninstallKeys : kPublisherKeys;
  const platform::IRegistry& registry = *fEnvironment.Registry;
  std::string key = KeyPath(keys.Redirected, RegKeyName);
  platform::TRegistryValue value = registry.ReadText(key, keys.ValueName);
  // Only a missing key leads to the plain one; a key that exists but lacks the value, or holds one
  // that is not text, is final.
  if (value.Status == TRegistryStatus::rsNoKey) {
    key = KeyPath(keys.Plain, RegKeyName);
    value = registry.ReadText(key, keys.ValueName);
  }
  if (value.Status != TRegistryStatus::rsNoKey)
    TakeInstallPath(value, "Registry value \"" + std::string(keys.ValueName) + "\" of key " + key);
}

// A missing value reads as empty text. Quotes are stripped: installers often store the folder
// quoted.
void TBethesdaGame::TakeInstallPath(const platform::TRegistryValue& value,
                                    const std::string& where) {
  if (value.Status == TRegistryStatus::rsNotText) {
    DetectionError = where + " is not text but " + platform::RegistryTypeName(value.Type);
    return;
  }
  std::string text = value.Text;
  std::erase(text, '"');
  const std::string path = text.empty() ? text : fEnvironment.Registry->ToNativePath(text);
  try {
    // Catching a bad path here turns it into a DetectionError; left to DeriveFromRoot, it would
    // throw out of Initialize.
    platform::CheckPathChars(path);
  } catch (const platform::EPathError& e) {
    DetectionError = where + ": " + e.what();
    return;
  }
  DataFolderPath = path;
}

}  // namespace vesk::games
