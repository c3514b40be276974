#include "cli/ThreadsOption.h"

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>

#include <algorithm>

#include "archive/ThreadPool.h"

namespace vesk::cli {
namespace {

constexpr unsigned kMaxThreads = 256;

unsigned CoreCount() {
  return std::clamp(static_cast<unsigned>(tbb::info::default_concurrency()), 1u, kMaxThreads);
}

}  // namespace

CLI::Option* AddThreadsOption(CLI::App& command, unsigned& threads) {
  threads = CoreCount();
  return command
      .add_option("--threads", threads,
                  "Files worked on at once (default: the number of cores, " +
                      std::to_string(threads) + " here; 1 works through them one by one)")
      ->check(CLI::Range(1u, kMaxThreads));
}

void RunWithThreads(unsigned threads, const std::function<void()>& work) {
  KeepThreadPoolAlive();
  // An arena larger than the thread pool's limit draws a warning from oneTBB and gets fewer
  // threads; raising the limit for the duration of the work makes the request count.
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
  tbb::task_arena arena(static_cast<int>(threads));
  arena.execute(work);
}

void IterateOnThreads(TBSArchive& archive, unsigned threads, const std::function<void()>& iterate) {
  if (threads <= 1) {
    iterate();
    return;
  }
  archive.Sync = std::make_shared<TMutexSync>();
  RunWithThreads(threads, iterate);
}

}  // namespace vesk::cli
