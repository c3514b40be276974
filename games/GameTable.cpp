/*
 * Builds the list of supported games from a fixed table of rows. Each row goes through
 * DetectGameProfile, which tries the locator's places in order, or the plain environment when
 * there is no locator, and has AddGameProfile build a fresh game for each try. AddGameProfile
 * applies the row's name overrides before Initialize, which appends suffixes to those names and
 * derives the paths. The games point into the payloads passed in, so the payloads must outlive the
 * list.
 */
#include "games/GameTable.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "games/GameLocator.h"

namespace vesk::games {
namespace {

using payloads::TFileContainer;
using payloads::TPayloads;

// A row with Overrides must also name a PluginFile, because AddGameProfile applies that member
// pointer without a test; ConfigFile may stay null.
struct TGameRow {
  std::string_view ShortName;
  std::string_view Name;
  TBSArchiveType BSAType;
  bool isBA2;
  void (*Overrides)(TVeskGame&);  // null for the placeholder, which is not initialized
  std::string_view PluginName;
  TFileContainer TPayloads::*PluginFile;
  TFileContainer TPayloads::*ConfigFile;
  std::uint32_t SteamAppId;
};

// Does nothing, but is not null, so TES5 is still initialized, with its names as the constructor
// left them.
void NoOverrides(TVeskGame&) {}

// Only the INI and master names change, to "Skyrim.ini" and "Skyrim.esm" after Initialize; the
// folders and the registry key keep the name the constructor gave them.
void SkyrimFiles(TVeskGame& game) {
  game.ConfigFileName = "Skyrim";
  game.DataFileName = "Skyrim";
}

void Fallout4(TVeskGame& game) {
  game.SetAllNames("Fallout4");
}

// The VR edition keeps its own folders but reads the flat game's master and INI names.
void Fallout4VR(TVeskGame& game) {
  // Comes first because it overwrites the two names set below as well.
  game.SetAllNames("Fallout4VR");
  game.ConfigFileName = "Fallout4";
  game.DataFileName = "Fallout4";
}

// Fallout 76 registers only an uninstall entry, and its files carry the internal name.
void Fallout76(TVeskGame& game) {
  game.ConfigFolderName = "Fallout 76";
  game.RegKeyName = "Fallout 76";
  game.ConfigFileName = "Fallout76";
  game.AppDataName = "Fallout76";
  game.DataFileName = "SeventySix";
  // Makes Initialize read "Path" from the uninstall keys, under "Uninstall\Fallout 76\".
  game.isAlternativeRegPath = true;
}

constexpr std::array<TGameRow, 7> kGameRows = {{
    {"GRID", "Gridiron!", baTES3, false, nullptr, "", nullptr, nullptr, 0},
    {"TES5", "Skyrim", baFO3, false, NoOverrides, "VeskFile.esm", &TPayloads::VeskFileTES5, nullptr,
     72850},
    {"SSE", "Skyrim Special Edition", baSSE, false, SkyrimFiles, "VeskFile.esl",
     &TPayloads::VeskFileSSE, nullptr, 489830},
    {"SSEVR", "Skyrim VR", baSSE, false, SkyrimFiles, "VeskFile.esm", &TPayloads::VeskFileSSEVR,
     nullptr, 611670},
    {"FO4", "Fallout 4", baFO4, true, Fallout4, "VeskFile.esl", &TPayloads::VeskFileFO4,
     &TPayloads::VeskCfgFO4, 377160},
    {"FO4VR", "Fallout 4 VR", baFO4, true, Fallout4VR, "VeskFile.esm", &TPayloads::VeskFileFO4VR,
     &TPayloads::VeskCfgFO4VR, 611660},
    {"FO76", "Fallout 76", baFO4, true, Fallout76, "VeskFile.esm", &TPayloads::VeskFileFO76,
     &TPayloads::VeskCfgFO76, 1151340},
}};

std::unique_ptr<TVeskGame> AddGameProfile(const TGameRow& row, const TGameEnvironment& environment,
                                          const TPayloads& payloads) {
  auto game = std::make_unique<TVeskGame>(std::string(row.ShortName), std::string(row.Name),
                                          row.BSAType, row.isBA2, false, environment);
  if (!row.Overrides) return game;
  game->SteamAppId = row.SteamAppId;
  row.Overrides(*game);
  game->PluginName = row.PluginName;
  game->PluginFile = &(payloads.*row.PluginFile);
  if (row.ConfigFile) game->ConfigFile = &(payloads.*row.ConfigFile);
  // The Paths page names its controls after the short name: TES5PathSelectButton, SettingTES5Path.
  game->SelectButton = std::string(row.ShortName) + "PathSelectButton";
  game->SelectBox = "Setting" + std::string(row.ShortName) + "Path";
  game->Initialize();
  return game;
}

// The first place that finds the game supplies its root, registry and folders; found nowhere, the
// game keeps the environment's own, undetected.
std::unique_ptr<TVeskGame> DetectGameProfile(const TGameRow& row,
                                             const TGameEnvironment& environment,
                                             const TPayloads& payloads) {
  if (!row.Overrides || !environment.Locator) {
    auto game = AddGameProfile(row, environment, payloads);
    if (row.Overrides) game->DetectedIn = environment.Description;
    return game;
  }
  const TGameLookup lookup = environment.Locator->Lookup(row.SteamAppId);
  for (const TGamePlace& place : lookup.Places) {
    // A new game for each place: Initialize appends to the names and may run only once, and no
    // path from one place may linger in the next.
    auto game = AddGameProfile(row, place.Environment, payloads);
    // A place marked installed ends the search even without the master file, so the returned game
    // can have isValidPath false.
    if (game->isValidPath || place.isInstalled) {
      game->DetectedIn = place.Environment.Description;
      return game;
    }
  }
  auto game = AddGameProfile(row, environment, payloads);
  game->DetectedIn = "not found; looked in " + lookup.Searched;
  // Adds the problems after any registry error already there: "a" followed by "b" gives "a; b".
  for (const std::string& problem : lookup.Problems)
    game->DetectionError.append(game->DetectionError.empty() ? "" : "; ").append(problem);
  return game;
}

}  // namespace

TGameList BuildGameTable(const TGameEnvironment& environment, const TPayloads& payloads) {
  TGameList games;
  for (const TGameRow& row : kGameRows)
    games.push_back(DetectGameProfile(row, environment, payloads));
  return games;
}

}  // namespace vesk::games
