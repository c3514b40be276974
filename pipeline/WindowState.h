#pragma once
// What the window shares with its workers. The window owns one; workers read and write these
// fields from their own threads while the window's controls are disabled, and the window reads the
// lists only while a worker waits inside a hand-over.
#include <atomic>
#include <string>
#include <vector>

#include "games/VeskGame.h"

namespace vesk::pipeline {

struct TVeskWindowState {
  games::TVeskGame* thisGame = nullptr;  // the profile chosen last; not owned
  std::vector<std::string> archiveList;  // full paths for the main archive
  std::vector<std::string> textureList;  // full paths for the texture archive (BA2 games)
  // The folder the lists were scanned in, with its trailing separator: the names inside the
  // archives are the paths below it, whatever root the game has been given since.
  std::string scannedFolder;
  bool hasSounds = false;
  std::atomic<bool> isBuildingFileList{false};
  std::atomic<bool> isBuildingArchive{false};
  // An archive browser worker (extract, verify) is under way.
  std::atomic<bool> isWorkingOnArchive{false};
  // Top-level workers still alive: raised before one starts, lowered as the very last thing it
  // does, after its final hand-over. The window waits for zero (pumping its events) before it
  // closes, so no worker outlives the window it reports to.
  std::atomic<int> runningWorkers{0};
};

}  // namespace vesk::pipeline
