/*
 * Plans which plugin, main archive and texture archive a run writes, and derives their names,
 * settings and size limits. PlanArchiveSets chooses the two file lists, cuts each at its limit
 * through SplitList, and pairs part i of both lists in set i. The same settings helpers serve the
 * plan here and the builders in TArchiveThread, so the size bound is computed for the compression
 * the builder is asked for. NumberedSetOfPlugin goes the other way, from a plugin's file name back
 * to its set number. The functions share no state; files are only measured, and only when a list
 * is split.
 */
#include "pipeline/ArchiveSets.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "archive/BSArchive.h"
#include "archive/Hashes.h"
#include "archive/RecordSizes.h"
#include "archive/RelativeName.h"
#include "pipeline/ArchivePlan.h"
#include "platform/AsciiCase.h"
#include "platform/FileOperations.h"
#include "platform/Paths.h"

namespace vesk::pipeline {
namespace {

constexpr std::string_view kStem = "VeskFile";
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// The games fail to load a BSA past 2 GiB; its 32-bit offsets end at 4 GiB.
constexpr std::uint64_t kBSALoadableSize = 2 * kGiB;

// Every name the profiles give begins with the stem; the set's number follows it.
std::string Numbered(std::string_view name, std::size_t index) {
  // Set 0 keeps the profile's name, and a name without the stem comes back unchanged for every
  // index. With index 2, "VeskFile - Textures.ba2" becomes "VeskFile2 - Textures.ba2".
  if (index == 0 || !name.starts_with(kStem)) return std::string(name);
  return std::string(kStem) + std::to_string(index) + std::string(name.substr(kStem.size()));
}

// The set numbers Numbered writes: decimal, without leading zeros, and far below any overflow.
std::optional<std::size_t> SetNumber(std::string_view digits) {
  constexpr std::size_t kMaxDigits = 9;
  // A leading zero is refused so that each set has one spelling: "02" is not set 2, and "0" is no
  // numbered set at all, because set 0 carries no digit.
  if (digits.empty() || digits.size() > kMaxDigits || digits.front() == '0') return std::nullopt;
  std::size_t number = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + static_cast<std::size_t>(digit - '0');
  }
  return number;
}

bool IsTexture(const std::string& path) {
  return platform::EqualIgnoringAsciiCase(SplitExtension(path).Second, ".dds");
}

// Refuses the names as one archive of the whole list would: two files the game cannot tell
// apart are no better in two archives, and each part alone would never see the pair.
void CheckWholeList(TBSArchiveType type, std::span<const std::string> names) {
  try {
    CheckArchiveNames(type, names);
  } catch (const EBSArchiveError& e) {
    // The archive code's exception is rethrown as the planner's own type, so a caller of
    // PlanArchiveSets meets one error type for bad names and for files that are too large.
    throw EArchivePlanError(std::string("Couldn't create Archive File: ") + e.what());
  }
}

// The list cut at the limit, each part in list order; the whole list as it is without a limit.
std::vector<std::vector<std::string>> SplitList(const std::vector<std::string>& files,
                                                const std::string& root, TBSArchiveType type,
                                                std::optional<std::uint64_t> limit,
                                                bool compressed) {
  // An empty list gives no parts, not one empty part, so no archive is planned for it.
  if (files.empty()) return {};
  // Without a limit the list is neither measured nor checked for names here.
  if (!limit) return {files};
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const std::string& file : files) names.push_back(RelativeArchiveName(root, file));
  // This must come before the loop below, which moves the names out into the plan entries.
  CheckWholeList(type, names);
  std::vector<TPlanEntry> entries;
  entries.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A file that cannot be measured now fails when it is added, with the builder's message.
    std::error_code error;
    const std::uintmax_t size = platform::FileSize(platform::ToFsPath(files[i]), error);
    entries.push_back({std::move(names[i]), error ? 0 : size});
  }
  // Entries stand in the order of the files, so archiveOf[i] is the archive of files[i].
  const std::vector<std::uint32_t> archiveOf =
      PlanArchives(entries, TStoredSizeBound(type, compressed), *limit);
  // The part count is the highest archive number plus one. The last entry's number would not do:
  // files from folders a, b, a can get 0, 1, 0, which ends in 0 but needs two parts. The empty
  // case is kept apart because max_element would then return end(), which must not be
  // dereferenced.
  std::vector<std::vector<std::string>> parts(
      archiveOf.empty() ? 0 : *std::max_element(archiveOf.begin(), archiveOf.end()) + 1);
  for (std::size_t i = 0; i < files.size(); ++i) parts[archiveOf[i]].push_back(files[i]);
  return parts;
}

}  // namespace

TArchiveSet NamedArchiveSet(const games::TVeskGame& game, std::size_t index) {
  TArchiveSet set;
  set.PluginName = Numbered(game.PluginName, index);
  set.MainName = Numbered(game.BSAMainName, index);
  // Set 0 uses the path the profile gives; further sets have none there, so theirs is built from
  // the output folder and the numbered name.
  set.MainPath =
      index == 0 ? game.BSAMainPath : platform::JoinPath(game.OutputDataPath, set.MainName);
  if (game.isBA2) {
    set.TextureName = Numbered(game.BSATextureName, index);
    set.TexturePath =
        index == 0 ? game.BSATexturePath : platform::JoinPath(game.OutputDataPath, set.TextureName);
  } else {
    // Without BA2 the texture name is derived, not read from the profile: a main name ending in
    // ".bsa" gives "VeskFile - Textures.bsa", and "VeskFile1 - Textures.bsa" for set 1. The path
    // is therefore joined for set 0 as well.
    set.TextureName = Numbered(
        std::string(kStem) + " - Textures" + std::string(SplitExtension(game.BSAMainName).Second),
        index);
    set.TexturePath = platform::JoinPath(game.OutputDataPath, set.TextureName);
  }
  return set;
}

std::optional<std::size_t> NumberedSetOfPlugin(const games::TVeskGame& game,
                                               std::string_view pluginName) {
  const std::string_view plugin = game.PluginName;
  // A numbered name is longer than the plain one by its digits. Requiring that here leaves at
  // least one digit and keeps the substr positions below inside the name.
  if (!plugin.starts_with(kStem) || pluginName.size() <= plugin.size()) return std::nullopt;
  const std::string_view extension = plugin.substr(kStem.size());
  // For "VeskFile12.esl" against "VeskFile.esl" this is 14 - 12 = 2, so "12" is read at position 8
  // and ".esl" is compared from position 10.
  const std::size_t digits = pluginName.size() - plugin.size();
  if (!platform::EqualIgnoringAsciiCase(pluginName.substr(0, kStem.size()), kStem) ||
      !platform::EqualIgnoringAsciiCase(pluginName.substr(kStem.size() + digits), extension))
    return std::nullopt;
  return SetNumber(pluginName.substr(kStem.size(), digits));
}

TArchiveSettings MainArchiveSettings(TArchiveSettings settings) {
  settings.Texture = false;
  return settings;
}

// The BA2 texture archive is always compressed (sounds still veto it); Skyrim's follows the
// user's choice, and holds no sound whatever the scan found.
TArchiveSettings TextureArchiveSettings(TArchiveSettings settings, const games::TVeskGame& game) {
  settings.Texture = true;
  if (game.isBA2)
    settings.Compress = true;
  else
    settings.SoundFree = true;
  return settings;
}

// With Compress set and sounds found, the main archive stays uncompressed, while a Skyrim texture
// archive, marked SoundFree, is still compressed.
bool CompressesArchive(const TArchiveSettings& settings, bool hasSounds) {
  return settings.Compress && (settings.SoundFree || !hasSounds);
}

std::optional<std::uint64_t> SplitLimit(const TArchiveSettings& settings, TBSArchiveType type) {
  if (!settings.SplitArchives) return std::nullopt;
  // The user's limit goes before the default, but for the Skyrim family it cannot exceed
  // kBSADataLimit. With splitting switched off, the line above has already returned, so a limit
  // still set has no effect.
  if (settings.SplitLimit > 0)
    return IsSkyrimFamily(type) ? std::min(settings.SplitLimit, kBSADataLimit)
                                : settings.SplitLimit;
  if (IsSkyrimFamily(type)) return kBSALoadableSize;
  return std::nullopt;  // BA2 offsets are 64-bit
}

bool SeparatesTextures(const TArchiveSettings& settings, const games::TVeskGame& game) {
  return settings.SeparateTextures && !game.isBA2 && game.BSAType == baSSE;
}

// PlanArchiveSets and TArchiveThread::BuildSet must both decide by this function: the packer is
// handed the whole textList, so a split plan would make it pack everything once per set.
bool PacksTexturesWithArchive2(const TArchiveSettings& settings, const games::TVeskGame& game) {
  return settings.UseArchive2 && platform::EqualIgnoringAsciiCase(game.ShortName, "FO76");
}

std::vector<TArchiveSet> PlanArchiveSets(const games::TVeskGame& game,
                                         const TArchiveSettings& settings,
                                         const std::vector<std::string>& mainList,
                                         const std::vector<std::string>& textList,
                                         const std::string& scannedFolder, bool hasSounds) {
  std::vector<std::string> mainFiles;
  std::vector<std::string> textureFiles;
  // When textures are separated they are picked out of mainList, and textList is not used.
  if (SeparatesTextures(settings, game)) {
    for (const std::string& file : mainList)
      (IsTexture(file) ? textureFiles : mainFiles).push_back(file);
  } else {
    mainFiles = mainList;
    textureFiles = textList;
  }
  const std::string& root = scannedFolder;
  const TArchiveSettings mainSettings = MainArchiveSettings(settings);
  const TArchiveSettings textureSettings = TextureArchiveSettings(settings, game);
  // BA2 textures have an archive type of their own, which decides both the limit and the
  // worst-case size of each file.
  const TBSArchiveType textureType = game.isBA2 ? baFO4dds : game.BSAType;
  auto mainParts = SplitList(mainFiles, root, game.BSAType, SplitLimit(settings, game.BSAType),
                             CompressesArchive(mainSettings, hasSounds));
  auto textureParts = SplitList(
      textureFiles, root, textureType,
      PacksTexturesWithArchive2(settings, game) ? std::nullopt : SplitLimit(settings, textureType),
      CompressesArchive(textureSettings, hasSounds));

  // The longer list sets the count, with 1 as the minimum. Three main parts and one texture part
  // give three sets, of which only set 0 has textures; the lists left empty in the others tell the
  // run to build no archive for them.
  std::vector<TArchiveSet> sets(std::max<std::size_t>({1, mainParts.size(), textureParts.size()}));
  for (std::size_t i = 0; i < sets.size(); ++i) {
    sets[i] = NamedArchiveSet(game, i);
    if (i < mainParts.size()) sets[i].MainFiles = std::move(mainParts[i]);
    if (i < textureParts.size()) sets[i].TextureFiles = std::move(textureParts[i]);
  }
  return sets;
}

}  // namespace vesk::pipeline
