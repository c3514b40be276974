#pragma once
// A game profile: an installed game plus what the tool needs to pack for it (archive kind, output
// names and paths, the payloads to deploy and the Paths-page controls that belong to it).
#include <cstdint>
#include <string>

#include "archive/ArchiveType.h"
#include "games/BethesdaGame.h"
#include "payloads/FileContainer.h"

namespace vesk::games {

class TVeskGame : public TBethesdaGame {
 public:
  // Create: the output names and paths come from the display name now, so later name overrides
  // leave them alone.
  TVeskGame(std::string shortName, std::string name, TBSArchiveType bsaType, bool ba2,
            bool autoInit, TGameEnvironment environment = TGameEnvironment::System());

  // The folder whose files are packed: InputDataPath unless it is blank, else the data folder.
  // Backslash set: ends in the native separator; clear: one trailing separator removed.
  std::string GetDataPath(bool Backslash) const;
  // The installation root, treated as GetDataPath treats its folder.
  std::string GetRootPath(bool Backslash) const;

  // Re-derives the installation from a root the caller has just put into DataFolderPath, after
  // Initialize has run. Leaves the registry alone and adds no suffixes. A root with characters not
  // allowed in paths leaves the game invalid with the reason in DetectionError.
  void ReInit();

  std::string ArchivePath;     // the external packer's executable
  std::string BSAMainName;     // "VeskFile.bsa" or "VeskFile - Main.ba2"
  std::string BSAMainPath;     // VeskOutput/<Name>/<BSAMainName>, below the working folder
  std::string BSATextureName;  // BA2 games only
  std::string BSATexturePath;  // BA2 games only
  std::string InputDataPath;   // the folder picked under manual data selection
  std::string OutputDataPath;  // VeskOutput/<Name>
  std::string PluginName;      // "VeskFile.esm" or "VeskFile.esl"
  std::string SelectButton;    // identifier of the Paths-page button that picks the root folder
  std::string SelectBox;       // identifier of the Paths-page edit that shows the root folder
  const payloads::TFileContainer* PluginFile = nullptr;  // not owned
  const payloads::TFileContainer* ConfigFile = nullptr;  // not owned; Fallout 4 family only
  TBSArchiveType BSAType;
  bool isBA2;                    // textures go to a texture archive of their own
  std::uint32_t SteamAppId = 0;  // the game's app id in Steam; 0: none
};

}  // namespace vesk::games
