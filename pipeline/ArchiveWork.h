#pragma once
// The archive browser's two workers: extracting files of a loaded archive below a folder, and
// verifying its files. Each runs on its own thread like the packing workers, reports through the
// port (log, status line, progress bar), stops early when `cancel` turns true, and keeps
// state.isWorkingOnArchive raised until its end; the caller has raised it. The archive stays
// alive while the worker holds it, even when the window lets go of it.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/ExtractToFolder.h"
#include "pipeline/VeskClock.h"
#include "pipeline/WindowPort.h"
#include "pipeline/WindowState.h"

namespace vesk::pipeline {

// What a worker works on, and how the window stops it.
struct TArchiveJob {
  std::shared_ptr<TBSArchive> Archive;
  std::shared_ptr<std::atomic<bool>> Cancel;
};

// The damaged files by their stored names, with what is wrong.
using TVerifyResults = std::unordered_map<std::string, std::string>;

// Extracts the items below `folder` with the safety of ExtractToFolder: every refused or failed
// file gets an "Error: " line, a cancel leaves the files not yet started alone.
void StartExtractThread(IVeskWindowPort& port, TVeskWindowState& state, TArchiveJob job,
                        std::vector<TExtractItem> items, std::filesystem::path folder,
                        const IVeskClock& clock = SystemClock());

// Checks the whole archive as `vesk-archive verify` does; `onDone` runs on the window's thread
// with the damaged files once all were checked (not after a cancel).
void StartVerifyThread(IVeskWindowPort& port, TVeskWindowState& state, TArchiveJob job,
                       std::function<void(TVerifyResults)> onDone,
                       const IVeskClock& clock = SystemClock());

}  // namespace vesk::pipeline
