#pragma once
// The packing run of one press of Create Archive: clears the game's output folder, deploys the
// stub plugin and INI fragment, builds the archives one after another, registers the plugin,
// optionally copies everything into the game and tells the user where the files are.
#include <functional>

#include "games/VeskGame.h"
#include "pipeline/ArchiveSets.h"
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

  const std::vector<std::string>& mainList;
  const std::vector<std::string>& textList;
  TArchiveSettings settings;
  games::TVeskGame& thisGame;
  std::vector<TArchiveSet> sets;  // what the run writes, planned at its start
};

}  // namespace vesk::pipeline
