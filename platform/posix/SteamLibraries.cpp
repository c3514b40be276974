/*
 * Finds Steam's libraries and the apps in them by reading Steam's own key-value files. The
 * constructor walks the given roots, adding each one and then the libraries it lists, so
 * fLibraries holds unique canonical paths in order of discovery; FindApp searches them in that
 * order and reads the manifests afresh on each call. A malformed file stops neither search: a
 * refused list is noted in fProblems, a refused manifest in the lookup's Problem unless a later
 * library has a usable one.
 */
#include "platform/posix/SteamLibraries.h"

#include <algorithm>

#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "platform/posix/ValveKeyValues.h"

namespace fs = std::filesystem;

namespace vesk::platform {
namespace {

// The pointer leads into the vector passed in, which must stay alive while it is used. A plain
// value under the same key is no match.
const TValveKeyValue* FindTopLevel(const std::vector<TValveKeyValue>& pairs, std::string_view key) {
  const auto found = std::find_if(pairs.begin(), pairs.end(), [&](const TValveKeyValue& pair) {
    return pair.isBlock && EqualIgnoringAsciiCase(pair.Key, key);
  });
  return found == pairs.end() ? nullptr : &*found;
}

bool IsNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Entries are numbered from "0": a block with a "path" today, a bare path in older lists.
std::vector<std::string> ListedPaths(const TValveKeyValue& libraryFolders) {
  std::vector<std::string> paths;
  for (const TValveKeyValue& entry : libraryFolders.Children) {
    if (!IsNumber(entry.Key)) continue;
    const std::string path = entry.isBlock ? entry.Text("path") : entry.Value;
    if (!path.empty()) paths.push_back(path);
  }
  return paths;
}

// The folder a manifest installs into: one plain name below steamapps/common, never a way out of
// it.
std::string InstallDir(const fs::path& manifest) {
  const auto pairs = ReadValveKeyValuesFile(manifest);
  const TValveKeyValue* appState = FindTopLevel(pairs, "AppState");
  const std::string where = "Steam file \"" + FromFsPath(manifest) + "\" ";
  if (!appState) throw EValveKeyValuesError(where + "has no \"AppState\" block");
  const std::string installDir = appState->Text("installdir");
  if (installDir.empty()) throw EValveKeyValuesError(where + "names no \"installdir\"");
  // The name is joined to a path later, where ".." or "a/b" would lead somewhere other than a
  // folder directly below common.
  if (installDir == "." || installDir == ".." || installDir.find('/') != std::string::npos)
    throw EValveKeyValuesError(where + "names an \"installdir\" that is not a folder name: \"" +
                               installDir + "\"");
  return installDir;
}

}  // namespace

std::vector<fs::path> TSteamLibraries::DefaultRoots(const std::string& home) {
  if (home.empty()) return {};
  const fs::path base = ToFsPath(home);
  return {base / ".steam" / "steam", base / ".local" / "share" / "Steam",
          base / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam"};
}

TSteamLibraries::TSteamLibraries(const std::vector<fs::path>& roots) {
  for (const fs::path& root : roots) {
    if (!FolderExists(root / "steamapps")) continue;
    AddLibrary(root);
    AddListedLibraries(root);
  }
}

void TSteamLibraries::AddLibrary(const fs::path& folder) {
  std::error_code error;
  // Resolving links lets two routes to one library compare equal, so it is added once. It also
  // fails for a path that does not exist, so a listed library on an unmounted drive is left out
  // without a problem being noted.
  const fs::path library = fs::canonical(folder, error);
  if (error || !FolderExists(library / "steamapps")) return;
  if (std::find(fLibraries.begin(), fLibraries.end(), library) == fLibraries.end())
    fLibraries.push_back(library);
}

void TSteamLibraries::AddListedLibraries(const fs::path& root) {
  const fs::path list = root / "steamapps" / "libraryfolders.vdf";
  std::error_code ignored;
  if (!fs::exists(list, ignored)) return;
  try {
    const auto pairs = ReadValveKeyValuesFile(list);
    const TValveKeyValue* folders = FindTopLevel(pairs, "libraryfolders");
    if (!folders)
      throw EValveKeyValuesError("Steam file \"" + FromFsPath(list) +
                                 "\" has no \"libraryfolders\" block");
    // The whole file has been parsed by now, so a malformed list adds none of its libraries.
    for (const std::string& path : ListedPaths(*folders))
      if (IsRootedPath(path)) AddLibrary(ToFsPath(path));
  } catch (const EValveKeyValuesError& e) {
    fProblems.push_back(e.what());
  }
}

TSteamAppLookup TSteamLibraries::FindApp(std::uint32_t appId) const {
  const std::string id = std::to_string(appId);
  TSteamAppLookup lookup;
  for (const fs::path& library : fLibraries) {
    const fs::path steamApps = library / "steamapps";
    const fs::path manifest = steamApps / ("appmanifest_" + id + ".acf");
    std::error_code ignored;
    if (!fs::exists(manifest, ignored)) continue;
    try {
      const std::string installDir = InstallDir(manifest);
      // Problem stays empty here even if an earlier library's manifest was refused. The install
      // and prefix paths are only composed, not checked, so either folder may be absent.
      return {TSteamApp{library, steamApps / "common" / ToFsPath(installDir),
                        steamApps / "compatdata" / id / "pfx"},
              ""};
    } catch (const EValveKeyValuesError& e) {
      // When several manifests are refused, the first reason is kept.
      if (lookup.Problem.empty()) lookup.Problem = e.what();
    }
  }
  return lookup;
}

}  // namespace vesk::platform
