#pragma once
// A game loads an archive only beside a plugin of the same base name, at most one main and one
// texture archive per plugin. Files past an archive's size limit therefore go to further sets:
// "VeskFile1.esl" with "VeskFile1.bsa", "VeskFile2.esl" with "VeskFile2.bsa", and so on. Set 0
// carries the profile's own names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/VeskGame.h"
#include "pipeline/ArchiveSettings.h"

namespace vesk::pipeline {

struct TArchiveSet {
  std::string PluginName;
  std::string MainName;
  std::string MainPath;  // below the working folder, as the profile's BSAMainPath
  std::string TextureName;
  std::string TexturePath;
  std::vector<std::string> MainFiles;     // full paths, in list order
  std::vector<std::string> TextureFiles;  // full paths, in list order
};

// The names and paths of set `index` of the game, without files.
TArchiveSet NamedArchiveSet(const games::TVeskGame& game, std::size_t index);

// The number of the set whose stub plugin has this file name, in any letter case: 2 for
// "VeskFile2.esl" when the game's plugin is "VeskFile.esl". Nothing for set 0's plugin and for any
// other name ("VeskFile02.esl", "VeskFile2.esp").
std::optional<std::size_t> NumberedSetOfPlugin(const games::TVeskGame& game,
                                               std::string_view pluginName);

// The settings a builder gets for the main and the texture archive of a run.
TArchiveSettings MainArchiveSettings(TArchiveSettings settings);
TArchiveSettings TextureArchiveSettings(TArchiveSettings settings, const games::TVeskGame& game);

// Whether a builder with these settings compresses: sound files keep archives uncompressed,
// except one that is known to hold none.
bool CompressesArchive(const TArchiveSettings& settings, bool hasSounds);

// The size no archive of this kind may pass under these settings; none: never split.
std::optional<std::uint64_t> SplitLimit(const TArchiveSettings& settings, TBSArchiveType type);

// Whether the run writes Skyrim's textures to an archive of their own.
bool SeparatesTextures(const TArchiveSettings& settings, const games::TVeskGame& game);

// Whether Fallout 76's textures go to the external packer, which packs them whole.
bool PacksTexturesWithArchive2(const TArchiveSettings& settings, const games::TVeskGame& game);

// The sets a run writes for the scanned lists: always at least set 0 (its plugin is written even
// without files). Without a limit every list stays whole and in its order. Reads the size of
// every file when splitting; throws EArchivePlanError for a file too large for any archive, and
// for names one archive of the whole list would refuse (two the game cannot tell apart, ...).
std::vector<TArchiveSet> PlanArchiveSets(const games::TVeskGame& game,
                                         const TArchiveSettings& settings,
                                         const std::vector<std::string>& mainList,
                                         const std::vector<std::string>& textList,
                                         const std::string& scannedFolder, bool hasSounds);

}  // namespace vesk::pipeline
