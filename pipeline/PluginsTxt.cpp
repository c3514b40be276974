#include "pipeline/PluginsTxt.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/AsciiCase.h"
#include "platform/FileOperations.h"
#include "platform/FolderEntries.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace vesk::pipeline {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader[] = {
    "# I only generated this file because I had nothing else to do!",
    "# Please don't get the wrong idea!"};

struct TPluginLine {
  std::string Written;
  std::string Replaced;  // an inactive form that is switched on; empty when there is none
};

bool MarksActive(std::string_view shortName) {
  return !platform::EqualIgnoringAsciiCase(shortName, "TES5");
}

// The plugin the profile of this short name deploys.
std::string_view DefaultPluginName(std::string_view shortName) {
  if (platform::EqualIgnoringAsciiCase(shortName, "FO4") ||
      platform::EqualIgnoringAsciiCase(shortName, "SSE"))
    return "VeskFile.esl";
  return "VeskFile.esm";
}

TPluginLine PluginLineFor(std::string_view shortName, std::string_view pluginName) {
  if (!MarksActive(shortName)) return {std::string(pluginName), ""};
  return {"*" + std::string(pluginName), std::string(pluginName)};
}

// The first line of either form decides; returns whether the lines changed.
bool AddPluginLine(std::vector<std::string>& lines, const TPluginLine& plugin) {
  auto match = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return platform::EqualIgnoringAsciiCase(line, plugin.Written) ||
           (!plugin.Replaced.empty() && platform::EqualIgnoringAsciiCase(line, plugin.Replaced));
  });
  if (match == lines.end())
    lines.push_back(plugin.Written);
  else if (platform::EqualIgnoringAsciiCase(*match, plugin.Written))
    return false;
  else
    *match = plugin.Written;
  return true;
}

// On POSIX the game may have written "Plugins.txt"; Wine finds either spelling, so that file is
// the one to update rather than a second one beside it. Of several spellings the exact name wins,
// then the first in byte order, so the choice never depends on the order of the folder's listing.
fs::path PluginsFile(const fs::path& folder) {
  constexpr std::string_view kName = "plugins.txt";
  std::optional<std::string> found;
  std::error_code error;
  for (const platform::TFolderEntry& entry : platform::ReadFolder(folder, error)) {
    const std::string name = platform::FromFsPath(entry.Path.filename());
    if (!platform::EqualIgnoringAsciiCase(name, kName) || entry.IsFolder) continue;
    if (name == kName) return entry.Path;
    if (!found || name < *found) found = name;
  }
  return folder / platform::ToFsPath(found.value_or(std::string(kName)));
}

}  // namespace

std::optional<std::vector<std::string>> RegisterPluginLine(std::vector<std::string> lines,
                                                           std::string_view shortName) {
  return RegisterPluginLines(std::move(lines), shortName,
                             {std::string(DefaultPluginName(shortName))});
}

std::optional<std::vector<std::string>> RegisterPluginLines(
    std::vector<std::string> lines, std::string_view shortName,
    const std::vector<std::string>& pluginNames) {
  return UpdatePluginLines(std::move(lines), shortName, pluginNames, {}).Lines;
}

TPluginLinesUpdate UpdatePluginLines(std::vector<std::string> lines, std::string_view shortName,
                                     const std::vector<std::string>& pluginNames,
                                     const TStaleLine& isStale) {
  TPluginLinesUpdate update;
  if (isStale)
    std::erase_if(lines, [&](const std::string& line) {
      if (!isStale(line)) return false;
      update.Removed.push_back(line);
      return true;
    });
  bool changed = !update.Removed.empty();
  for (const std::string& name : pluginNames)
    changed |= AddPluginLine(lines, PluginLineFor(shortName, name));
  if (!changed) return update;

  std::vector<std::string> written(std::begin(kHeader), std::end(kHeader));
  for (std::string& line : lines)
    if (!line.starts_with('#')) written.push_back(std::move(line));
  update.Lines = std::move(written);
  return update;
}

bool UpdatePluginsTxt(const games::TVeskGame& game) {
  return UpdatePluginsTxt(game, {std::string(DefaultPluginName(game.ShortName))});
}

bool UpdatePluginsTxt(const games::TVeskGame& game, const std::vector<std::string>& pluginNames) {
  return UpdatePluginsTxt(game, pluginNames, {}).Written;
}

TPluginsTxtUpdate UpdatePluginsTxt(const games::TVeskGame& game,
                                   const std::vector<std::string>& pluginNames,
                                   const TStaleLine& isStale) {
  // Without a known per-user folder the path would land below the working folder instead.
  if (!platform::IsRootedPath(game.AppDataPath))
    throw std::runtime_error("No local application data folder is known for " + game.Name);
  const fs::path folder = platform::ToFsPath(game.AppDataPath);
  platform::CreateFolders(folder);
  const fs::path file = PluginsFile(folder);
  platform::TTextFileContents contents;
  if (platform::PathKind(file) != platform::TPathKind::pkNone)
    contents = platform::ReadTextFileContents(file);
  TPluginLinesUpdate update =
      UpdatePluginLines(std::move(contents.Lines), game.ShortName, pluginNames, isStale);
  if (!update.Lines) return {};
  platform::WriteTextFile(file, *update.Lines, contents.Encoding);
  return {true, std::move(update.Removed)};
}

}  // namespace vesk::pipeline
