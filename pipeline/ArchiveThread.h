#pragma once
// The packing run of one press of Create Archive: deploys the stub plugin and INI fragment, builds
// the archives one after another and puts them in the place of the game's output folder, registers
// the plugin, optionally copies everything into the game and tells the user where the files are.
#include <functional>

#include "games/VeskGame.h"
#include "pipeline/ArchiveSets.h"
#include "pipeline/ArchiveSettings.h"
#include "pipeline/NamingPort.h"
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
  void Guarded(const std::function<void()>& step);
  void PackingSteps();
  void WritePayloads();
  std::vector<std::string> MainArchiveNames() const;
  void BuildSet(const TArchiveSet& set);
  void BuildArchive(const std::vector<std::string>& fileList,
                    const TArchiveSettings& archiveSettings, const std::string& path,
                    const std::string& name);
  void ReportArchive(const std::string& path, const std::string& name, std::size_t files);
  void PackTexturesWithArchive2();
  void RegisterPlugin(bool packed);
  void DeleteListFile();
  bool CopyResults();
  std::vector<std::string> PluginNames() const;
  bool CopyToDataFolder(const std::string& source, const std::string& name);
  void RemoveStaleSetsFromDataFolder();
  void ShowLocation();
  std::string ListFilePath() const;
  // Where a file of the output folder is written while the run lasts.
  std::string Built(const std::string& outputPath) const;

  // Names the folder being written as the output folder in every message, nested workers' too.
  TNamingPort namingPort;

  const std::vector<std::string>& mainList;
  const std::vector<std::string>& textList;
  TArchiveSettings settings;
  games::TVeskGame& thisGame;
  std::vector<TArchiveSet> sets;  // what the run writes, planned at its start
  std::string buildFolder;        // beside the output folder, until the run's files are complete
};

}  // namespace vesk::pipeline
