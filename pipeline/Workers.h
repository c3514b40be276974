#pragma once
// Starting the two top-level workers. Each returns at once; the worker runs on its own thread,
// reports through the port, keeps state.runningWorkers raised while alive and releases itself.
// port, state and the profiles must outlive it (the window waits for runningWorkers == 0).
#include <string>
#include <vector>

#include "games/VeskGame.h"
#include "pipeline/ArchiveSettings.h"
#include "pipeline/VeskClock.h"
#include "pipeline/WindowPort.h"
#include "pipeline/WindowState.h"

namespace vesk::pipeline {

// The file list builder: scans state.thisGame's folder with the filter (fixed blacklist, then the
// user's) into state.archiveList / textureList / hasSounds; clears isBuildingFileList at its end.
// The caller has set isBuildingFileList.
void StartBuildFileThread(IVeskWindowPort& port, TVeskWindowState& state,
                          std::vector<std::string> fileFilter);

// The packing run for one press of Create Archive, over the state's two lists. The caller has set
// isBuildingArchive; the run clears it.
void StartArchiveThread(IVeskWindowPort& port, TVeskWindowState& state, games::TVeskGame& thisGame,
                        TArchiveSettings settings);

// The same two with a clock of the caller's choosing (tests run them without waiting).
void StartBuildFileThread(IVeskWindowPort& port, TVeskWindowState& state,
                          std::vector<std::string> fileFilter, const IVeskClock& clock);
void StartArchiveThread(IVeskWindowPort& port, TVeskWindowState& state, games::TVeskGame& thisGame,
                        TArchiveSettings settings, const IVeskClock& clock);

// Blocks until no top-level worker is left, for callers without an event loop to pump (the
// command line, tests). Checks every few milliseconds: the count is the workers' last touch of
// the state, so they cannot signal anything after it.
void WaitForWorkers(const TVeskWindowState& state);

}  // namespace vesk::pipeline
