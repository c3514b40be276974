#pragma once
// Runs the game vendor's texture packer once over a list file of textures and passes what it
// prints into the log.
#include <string>
#include <vector>

#include "pipeline/VeskThread.h"

namespace vesk::pipeline {

// The packer's command line for a packer at archivePath.
std::string PackerCommandLine(const std::string& archivePath);

class TArchiveWrapperThread final : public TVeskThread {
 public:
  // Reads the list file now (throws when it cannot be read). The packer runs in the list file's
  // folder, the game's output folder, where it reads the list and writes the texture archive;
  // where Windows programs need Wine, in the game's Wine prefix when it has one.
  TArchiveWrapperThread(const TWorkerContext& context, const std::string& archivePath,
                        const std::string& inputFilePath, const std::string& winePrefix = {});

 protected:
  void Execute() override;

 private:
  void RunPacker();

  std::vector<std::string> FileLines;
  std::string Command;
  std::string fWorkingFolder;
  std::string fWinePrefix;
};

}  // namespace vesk::pipeline
