#pragma once
// Sets an earlier run wrote past the last set of this one. Their stub plugins would stay
// registered and, once copied into the game, their archives would go on overriding the new ones.
// Only what this tool wrote is removed: a plugin in the data folder whose bytes are not the
// game's stub payload is a user's own, and it stays, with its archives and its plugins.txt line.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "games/VeskGame.h"

namespace vesk::pipeline {

class TStaleSets {
 public:
  using TReport = std::function<void(const std::string& line)>;

  // Nothing is stale: for a run that failed, whose sets are not known to be in place.
  TStaleSets() = default;
  // The sets numbered `setCount` and up, as the game's data folder holds them now.
  TStaleSets(const games::TVeskGame& game, std::size_t setCount);

  // Whether a plugins.txt line (active or not) registers the stub plugin of such a set.
  bool IsStaleLine(std::string_view line) const;

  // Removes from the data folder every such set whose plugin holds the stub payload: its archives
  // first, then the plugin, so a set cut short keeps the plugin that marks it for the next run.
  // Each removal, failure and plugin left in place is a line for `report`.
  void RemoveFromDataFolder(const TReport& report) const;

 private:
  struct TFoundPlugin {
    std::size_t Number;
    std::filesystem::path Path;
    bool IsStub;  // a regular file with exactly the stub payload's bytes
  };
  bool IsUsersOwn(std::size_t number) const;
  static bool Remove(const std::filesystem::path& path, const TReport& report);

  const games::TVeskGame* fGame = nullptr;
  std::size_t fSetCount = 0;
  std::vector<TFoundPlugin> fPlugins;  // by number
  // Every file of the data folder by its lower-case name: the archives of a set are found in any
  // letter case, as Windows finds them.
  std::unordered_map<std::string, std::vector<std::filesystem::path>> fFiles;
};

}  // namespace vesk::pipeline
