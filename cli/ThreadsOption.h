#pragma once
// The --threads option every working command shares, and the one way its value is applied.
#include <CLI/CLI.hpp>
#include <functional>

#include "archive/BSArchive.h"

namespace vesk::cli {

// --threads N: files worked on at once; the number of cores unless given, 1 for one at a time.
CLI::Option* AddThreadsOption(CLI::App& command, unsigned& threads);

// Runs `work` so that the parallel loops inside it use `threads` threads, even more than the
// machine has cores.
void RunWithThreads(unsigned threads, const std::function<void()>& work);

// Runs `iterate`, which iterates the archive's files, on `threads` threads: with more than one the
// archive gets a lock, which makes its iteration parallel.
void IterateOnThreads(TBSArchive& archive, unsigned threads, const std::function<void()>& iterate);

}  // namespace vesk::cli
