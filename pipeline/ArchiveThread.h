#pragma once
// The packing run of one press of Create Archive: clears the game's output folder, deploys the
// stub plugin and INI fragment, builds the archives one after another, registers the plugin,
// optionally copies everything into the game and tells the user where the files are.
#include "games/VeskGame.h"
#include "pipeline/ArchiveSettings.h"
#include "pipeline/VeskThread.h"

namespace vesk::pipeline {

class TArchiveThread final : public TVeskThread {
 public:
  // Packs the state's archiveList and textureList, which stay as they are.
  TArchiveThread(const TWorkerContext& context, games::TVeskGame& thisGame,
                 TArchiveSettings settings);

 protected:
  void Execute() override;

 private:
  void PackingSteps();
  void ClearOutputFolder();
  void BuildArchive(const std::vector<std::string>& fileList);
  void PackTexturesWithArchive2();
  void RegisterPlugin();
  void DeleteListFile();
  bool CopyResults();
  bool CopyToDataFolder(const std::string& source, const std::string& name);
  void ShowLocation();
  std::string ListFilePath() const;

  const std::vector<std::string>& mainList;
  const std::vector<std::string>& textList;
  TArchiveSettings settings;
  games::TVeskGame& thisGame;
  bool archiveFailed = false;  // an archive builder logged a failure
};

}  // namespace vesk::pipeline
