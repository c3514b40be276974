// Ordered parallel adding: files are read, digested and compressed on several threads, and
// committed one at a time in list order, so the archive is the one a single thread writes.
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "archive/ArchiveFormat.h"
#include "archive/BSArchive.h"
#include "archive/ThreadPool.h"
#include "platform/File.h"
#include "platform/Paths.h"

namespace vesk {
namespace {

// Files read ahead per thread: enough that a large file being compressed does not leave the
// other threads idle, few enough that memory stays flat.
constexpr std::size_t kFilesInFlightPerThread = 8;

// One file between reading and committing; reused from file to file.
struct TInFlight {
  std::size_t Index = 0;
  platform::TReadBuffer Buffer;
  std::optional<TPreparedFile> File;
  std::exception_ptr Error;
};

// The in-flight files; the pipeline's token count bounds how many there are.
class TInFlightPool {
 public:
  TInFlight* Take(std::size_t index) {
    std::lock_guard guard(fMutex);
    if (fFree.empty()) {
      fAll.push_back(std::make_unique<TInFlight>());
      fFree.push_back(fAll.back().get());
    }
    TInFlight* item = fFree.back();
    fFree.pop_back();
    item->Index = index;
    return item;
  }
  void Give(TInFlight* item) {
    item->File.reset();
    item->Error = nullptr;
    item->Buffer.Trim();
    std::lock_guard guard(fMutex);
    fFree.push_back(item);
  }

 private:
  std::mutex fMutex;
  std::vector<std::unique_ptr<TInFlight>> fAll;
  std::vector<TInFlight*> fFree;
};

}  // namespace

void TBSArchive::AddFiles(std::string_view aRootDir, std::span<const std::string> aFileNames,
                          unsigned aThreads, const TAddFilesProc& onDone) {
  RequireWriting();
  std::exception_ptr firstError;
  const auto finished = [&](std::size_t index, std::exception_ptr error) {
    if (onDone) return onDone(index, error);
    if (error) firstError = error;
    return error != nullptr;
  };
  // Preparing reads the shared-data registry while another file is committed: without the
  // caller's lock the two still need one.
  TMutexSync ownSync;
  IReadWriteSync* sync = Sync ? Sync.get() : &ownSync;
  const auto prepare = [&](TInFlight& item) {
    try {
      const std::string& path = aFileNames[item.Index];
      const auto data = platform::ReadWholeFile(platform::ToFsPath(path), item.Buffer);
      item.File.emplace(TPreparedFile{RelativeArchiveName(aRootDir, path), data, {}, {}, {}});
      PrepareFile(*item.File, sync);
    } catch (...) {
      item.Error = std::current_exception();
    }
  };
  const auto commit = [&](TInFlight& item) {
    if (!item.Error) {
      try {
        CommitFile(*item.File, sync);
      } catch (...) {
        item.Error = std::current_exception();
      }
    }
    return finished(item.Index, item.Error);
  };

  TInFlightPool pool;
  if (aThreads <= 1) {
    for (std::size_t i = 0; i < aFileNames.size(); ++i) {
      TInFlight* item = pool.Take(i);
      prepare(*item);
      const bool stop = commit(*item);
      pool.Give(item);
      if (stop) break;
    }
  } else {
    std::size_t next = 0;
    std::atomic<bool> stopped{false};
    KeepThreadPoolAlive();
    tbb::task_arena arena(static_cast<int>(aThreads));
    arena.execute([&] {
      tbb::parallel_pipeline(
          kFilesInFlightPerThread * aThreads,
          tbb::make_filter<void, TInFlight*>(tbb::filter_mode::serial_in_order,
                                             [&](tbb::flow_control& control) -> TInFlight* {
                                               if (next == aFileNames.size() || stopped) {
                                                 control.stop();
                                                 return nullptr;
                                               }
                                               return pool.Take(next++);
                                             }) &
              tbb::make_filter<TInFlight*, TInFlight*>(tbb::filter_mode::parallel,
                                                       [&](TInFlight* item) {
                                                         prepare(*item);
                                                         return item;
                                                       }) &
              tbb::make_filter<TInFlight*, void>(tbb::filter_mode::serial_in_order,
                                                 [&](TInFlight* item) {
                                                   // Files read ahead of a stop are not added.
                                                   if (!stopped && commit(*item)) stopped = true;
                                                   pool.Give(item);
                                                 }));
    });
  }
  if (firstError) std::rethrow_exception(firstError);
}

}  // namespace vesk
