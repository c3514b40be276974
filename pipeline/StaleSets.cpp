/*
 * Compares the numbered plugin files in the data folder with the count of sets this run wrote and
 * treats those at or past that count as leftovers. The constructor reads the folder once; the
 * plugins.txt line check and the removal both work from that snapshot, so files added later go
 * unseen. Both spare a number as soon as one plugin found under it differs from the stub payload.
 */
#include "pipeline/StaleSets.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>

#include "pipeline/ArchiveSets.h"
#include "platform/AsciiCase.h"
#include "platform/File.h"
#include "platform/FileOperations.h"
#include "platform/FolderEntries.h"
#include "platform/Paths.h"

namespace vesk::pipeline {
namespace {

namespace fs = std::filesystem;

// Copies are regular files; a link or anything unreadable is not known to be one.
bool HoldsStub(const platform::TFolderEntry& entry, const std::vector<std::uint8_t>& stub) {
  // Comparing sizes first avoids reading a file that cannot match.
  if (entry.IsLink || !entry.IsFile || entry.Size != stub.size()) return false;
  try {
    return platform::ReadWholeFile(entry.Path) == stub;
  } catch (const platform::EFileError&) {
    return false;
  }
}

std::string FileName(const fs::path& path) { return platform::FromFsPath(path.filename()); }

}  // namespace

TStaleSets::TStaleSets(const games::TVeskGame& game, std::size_t setCount)
    : fGame(&game), fSetCount(setCount) {
  // Line checks still work without a folder: no plugin is found, so no number counts as the user's
  // and the number alone decides.
  if (game.DataFolderPath.empty()) return;
  const std::vector<std::uint8_t> stub =
      game.PluginFile ? game.PluginFile->Data() : std::vector<std::uint8_t>();
  std::error_code unreadable;  // a data folder that cannot be read holds nothing to remove
  for (const platform::TFolderEntry& entry :
       platform::ReadFolder(platform::ToFsPath(game.DataFolderPath), unreadable)) {
    if (entry.IsFolder) continue;
    const std::string name = FileName(entry.Path);
    fFiles[platform::LowerAscii(name)].push_back(entry.Path);
    // With a setCount of 2, number 1 belongs to this run and is skipped, while 2 is kept as a
    // leftover.
    const std::optional<std::size_t> number = NumberedSetOfPlugin(game, name);
    if (number && *number >= setCount)
      fPlugins.push_back({*number, entry.Path, game.PluginFile && HoldsStub(entry, stub)});
  }
  // Folder order is not dependable; sorting makes removals and report lines follow set number,
  // then path.
  std::sort(fPlugins.begin(), fPlugins.end(), [](const TFoundPlugin& a, const TFoundPlugin& b) {
    return std::tie(a.Number, a.Path) < std::tie(b.Number, b.Path);
  });
}

bool TStaleSets::IsStaleLine(std::string_view line) const {
  if (!fGame) return false;
  if (line.starts_with('*')) line.remove_prefix(1);
  const std::optional<std::size_t> number = NumberedSetOfPlugin(*fGame, line);
  return number && *number >= fSetCount && !IsUsersOwn(*number);
}

void TStaleSets::RemoveFromDataFolder(const TReport& report) const {
  for (const TFoundPlugin& plugin : fPlugins) {
    if (!plugin.IsStub)
      report("left in place: " + FileName(plugin.Path) + ", it was not written by VeskFileTool");
    // Asks about the number, not this one file: a stub sharing its number with a differing plugin
    // stays too.
    if (IsUsersOwn(plugin.Number)) continue;
    const TArchiveSet set = NamedArchiveSet(*fGame, plugin.Number);
    // Stays true when an archive is absent, so a lone stub plugin still goes. One failed removal
    // keeps the plugin, yet the remaining archives are still tried.
    bool archivesRemoved = true;
    for (const std::string& archive : {set.MainName, set.TextureName})
      if (const auto found = fFiles.find(platform::LowerAscii(archive)); found != fFiles.end())
        for (const fs::path& path : found->second) archivesRemoved &= Remove(path, report);
    if (archivesRemoved) Remove(plugin.Path, report);
  }
}

// A set with a plugin of other bytes is the user's, whatever else of that number is there.
bool TStaleSets::IsUsersOwn(std::size_t number) const {
  return std::any_of(fPlugins.begin(), fPlugins.end(), [&](const TFoundPlugin& plugin) {
    return plugin.Number == number && !plugin.IsStub;
  });
}

bool TStaleSets::Remove(const fs::path& path, const TReport& report) {
  std::error_code error;
  platform::RemoveFile(path, error);
  if (error) {
    report("Couldn't remove " + FileName(path) + " from Data Folder: " + error.message());
    return false;
  }
  report("Removed " + FileName(path) + " from Data folder!");
  return true;
}

}  // namespace vesk::pipeline
