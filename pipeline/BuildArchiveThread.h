#pragma once
// The archive builder: packs one list of files into one archive of the game (its main archive,
// or the texture archive of a BA2 game) and turns every failure into log lines.
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "games/VeskGame.h"
#include "pipeline/ArchiveSettings.h"
#include "pipeline/VeskThread.h"

namespace vesk::pipeline {

class TBuildArchiveThread final : public TVeskThread {
 public:
  // fileList (full paths below the state's scannedFolder) must outlive the builder. The archive
  // goes to archivePath.
  TBuildArchiveThread(const TWorkerContext& context, const games::TVeskGame& thisGame,
                      const std::vector<std::string>& fileList, TArchiveSettings settings,
                      std::string archivePath);

 protected:
  void Execute() override;

 private:
  void CreateArchive(TBSArchive& archive, std::vector<std::string>& relList);
  bool AddFiles(TBSArchive& archive);
  void ReportAdded();
  void ReportAddFailure(std::size_t position, const std::exception& failure);
  void ReportFailure(const std::string& logLine);
  TBSArchiveType ArchiveKind() const;
  std::string Named(const char* bsa, const char* texture, const char* main) const;

  TArchiveSettings settings;
  const std::vector<std::string>& fileList;
  const games::TVeskGame& thisGame;
  std::string archivePath;
  std::string rootName;
  std::size_t currentCount = 0;
};

}  // namespace vesk::pipeline
