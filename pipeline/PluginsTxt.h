#pragma once
// Load-order registration: the game loads the stub plugin (and with it the archives) only when
// plugins.txt lists it, active, in the game's folder below the local application data.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/VeskGame.h"

namespace vesk::pipeline {

// The file's lines after registering the stub plugin of the game with this short name, header on
// top and comment lines dropped; nothing when the lines already register it.
std::optional<std::vector<std::string>> RegisterPluginLine(std::vector<std::string> lines,
                                                           std::string_view shortName);

// The same for every stub plugin of a run, in order: each missing one is appended after the
// others, so a second run with the same plugins changes nothing.
std::optional<std::vector<std::string>> RegisterPluginLines(
    std::vector<std::string> lines, std::string_view shortName,
    const std::vector<std::string>& pluginNames);

// Picks the lines of stub plugins an earlier run wrote and this one no longer does.
using TStaleLine = std::function<bool(std::string_view line)>;

struct TPluginLinesUpdate {
  std::optional<std::vector<std::string>> Lines;  // as RegisterPluginLines gives them
  std::vector<std::string> Removed;               // the stale lines dropped, in file order
};

// RegisterPluginLines after dropping every line `isStale` picks; a dropped line alone changes
// the file too.
TPluginLinesUpdate UpdatePluginLines(std::vector<std::string> lines, std::string_view shortName,
                                     const std::vector<std::string>& pluginNames,
                                     const TStaleLine& isStale);

// Makes the game's plugins.txt (and its folder) hold the stub plugin's line, written atomically
// in the encoding it was read in. Returns whether the file was written. Throws when the folder or
// file cannot be made, read or written (the message names it).
bool UpdatePluginsTxt(const games::TVeskGame& game);
// The same for these stub plugins of the game, in order.
bool UpdatePluginsTxt(const games::TVeskGame& game, const std::vector<std::string>& pluginNames);

struct TPluginsTxtUpdate {
  bool Written = false;
  std::vector<std::string> Removed;  // the stale lines dropped, in file order
};
// The same, dropping every line `isStale` picks.
TPluginsTxtUpdate UpdatePluginsTxt(const games::TVeskGame& game,
                                   const std::vector<std::string>& pluginNames,
                                   const TStaleLine& isStale);

}  // namespace vesk::pipeline
