#pragma once
// The file list builder: scans the chosen game's folder into the main and texture lists, leaving
// out files directly in the folder and every path that holds an entry of the filter.
#include <string>
#include <vector>

#include "pipeline/VeskThread.h"

namespace vesk::pipeline {

class TBuildFileThread final : public TVeskThread {
 public:
  TBuildFileThread(const TWorkerContext& context, std::vector<std::string> fileFilter);

 protected:
  void Execute() override;

 private:
  void BuildLists();
  void UpdateFileList();

  std::vector<std::string> fileFilter;
  std::vector<std::string> fPendingLines;  // kept lines not yet handed to the file list box
};

}  // namespace vesk::pipeline
