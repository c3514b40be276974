#include "pipeline/PluginsTxt.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/AsciiCase.h"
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
  std::string_view Written;
  std::string_view Replaced;  // an inactive form that is switched on; empty when there is none
};

TPluginLine PluginLineFor(std::string_view shortName) {
  if (platform::EqualIgnoringAsciiCase(shortName, "TES5")) return {"VeskFile.esm", ""};
  if (platform::EqualIgnoringAsciiCase(shortName, "FO4") ||
      platform::EqualIgnoringAsciiCase(shortName, "SSE"))
    return {"*VeskFile.esl", "VeskFile.esl"};
  return {"*VeskFile.esm", "VeskFile.esm"};
}

// On POSIX the game may have written "Plugins.txt"; Wine finds either spelling, so that file is
// the one to update rather than a second one beside it. Of several spellings the exact name wins,
// then the first in byte order, so the choice never depends on the order of the folder's listing.
fs::path PluginsFile(const fs::path& folder) {
  constexpr std::string_view kName = "plugins.txt";
  std::optional<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = platform::FromFsPath(entry.path().filename());
    std::error_code kindError;
    if (!platform::EqualIgnoringAsciiCase(name, kName) || entry.is_directory(kindError)) continue;
    if (name == kName) return entry.path();
    if (!found || name < *found) found = name;
  }
  return folder / platform::ToFsPath(found.value_or(std::string(kName)));
}

}  // namespace

std::optional<std::vector<std::string>> RegisterPluginLine(std::vector<std::string> lines,
                                                           std::string_view shortName) {
  const TPluginLine plugin = PluginLineFor(shortName);
  bool changed = true;
  auto match = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return platform::EqualIgnoringAsciiCase(line, plugin.Written) ||
           (!plugin.Replaced.empty() && platform::EqualIgnoringAsciiCase(line, plugin.Replaced));
  });
  if (match == lines.end())
    lines.emplace_back(plugin.Written);
  else if (platform::EqualIgnoringAsciiCase(*match, plugin.Written))
    changed = false;
  else
    *match = plugin.Written;
  if (!changed) return std::nullopt;

  std::vector<std::string> written(std::begin(kHeader), std::end(kHeader));
  for (std::string& line : lines)
    if (!line.starts_with('#')) written.push_back(std::move(line));
  return written;
}

bool UpdatePluginsTxt(const games::TVeskGame& game) {
  // Without a known per-user folder the path would land below the working folder instead.
  if (!platform::IsRootedPath(game.AppDataPath))
    throw std::runtime_error("No local application data folder is known for " + game.Name);
  const fs::path folder = platform::ToFsPath(game.AppDataPath);
  platform::CreateFolders(folder);
  const fs::path file = PluginsFile(folder);
  platform::TTextFileContents contents;
  if (fs::exists(file)) contents = platform::ReadTextFileContents(file);
  const auto lines = RegisterPluginLine(std::move(contents.Lines), game.ShortName);
  if (!lines) return false;
  platform::WriteTextFile(file, *lines, contents.Encoding);
  return true;
}

}  // namespace vesk::pipeline
