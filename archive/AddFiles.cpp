// Ordered parallel adding: files are read, digested and compressed on several threads, and
// committed one at a time in list order, so the archive is the one a single thread writes.
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "archive/AddSchedule.h"
#include "archive/ArchiveFormat.h"
#include "archive/BSArchive.h"
#include "archive/FileBuffers.h"
#include "platform/File.h"
#include "platform/FileOperations.h"
#include "platform/Paths.h"

namespace vesk {
namespace {

// Files read ahead per thread: enough that a large file being compressed does not leave the
// other threads idle.
constexpr std::size_t kFilesAheadPerThread = 8;
// What the files read ahead may hold in memory together. A file larger than that still goes,
// one per thread, so memory stays flat whatever the file sizes.
constexpr std::uint64_t kInFlightBudget = 64u << 20;
// What buffers idle between files may hold together.
constexpr std::uint64_t kIdleBuffersBudget = kInFlightBudget / 2;
// Files stored as they are up to this size are read whole beside the others; larger ones are
// copied from disk chunk by chunk when their turn comes.
constexpr std::uint64_t kReadWholeLimit = platform::kCopyChunkSize;

// One file between reading and committing; reused from file to file.
struct TInFlight {
  std::size_t Index = 0;
  std::optional<platform::TFileHandle> Source;
  TFileBuffers Buffers;
  std::optional<TPreparedFile> File;
  std::exception_ptr Error;
  TReservation Reservation;
};

// The in-flight files; the schedule bounds how many there are. Their buffers go back to the
// buffer pool once the file is committed.
class TInFlightPool {
 public:
  explicit TInFlightPool(TFileBufferPool& buffers) : fBuffers(buffers) {}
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
    if (item->File) ReclaimOutputs(*item->File, item->Buffers);
    fBuffers.Give(std::move(item->Buffers));
    item->Buffers = {};
    item->File.reset();
    item->Source.reset();
    item->Error = nullptr;
    item->Reservation = {};
    std::lock_guard guard(fMutex);
    fFree.push_back(item);
  }

 private:
  static void ReclaimOutputs(TPreparedFile& file, TFileBuffers& buffers) {
    buffers.Outputs = std::move(file.SpareOutputs);
    for (TAddPiece& piece : file.Pieces)
      if (piece.Packed) buffers.Outputs.push_back(std::move(*piece.Packed));
  }

  TFileBufferPool& fBuffers;
  std::mutex fMutex;
  std::vector<std::unique_ptr<TInFlight>> fAll;
  std::vector<TInFlight*> fFree;
};

bool IsWriteFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EArchiveWriteError&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void TBSArchive::RefuseWhatCannotFit(std::string_view aRootDir,
                                     std::span<const std::string> aFileNames) const {
  const std::uint64_t limit = fFormat->DataLimit();
  // Compression and shared contents may make the data smaller: only what is stored as it is
  // can be judged before it is written.
  if (limit == UINT64_MAX || fCompress || fShareData) return;
  auto end = static_cast<std::uint64_t>(fStream->Position());
  for (const std::string& path : aFileNames) {
    std::error_code error;
    const std::uintmax_t size = platform::FileSize(platform::ToFsPath(path), error);
    if (error) continue;  // such a file fails on its own when it is added
    end += size;
    if (end > limit) ThrowDataPast4GiB(RelativeArchiveName(aRootDir, path));
  }
}

void TBSArchive::AddFiles(std::string_view aRootDir, std::span<const std::string> aFileNames,
                          unsigned aThreads, const TAddFilesProc& onDone) {
  RequireWriting();
  RefuseWhatCannotFit(aRootDir, aFileNames);
  const unsigned threads = std::max(aThreads, 1u);
  std::exception_ptr firstError;  // the failure that stops adding without onDone
  std::exception_ptr procError;   // thrown by onDone: ends adding, reaches the caller
  // Preparing reads the shared-data registry while another file is committed: without the
  // caller's lock the two still need one.
  TMutexSync ownSync;
  IReadWriteSync* sync = Sync ? Sync.get() : &ownSync;
  const std::size_t filesAhead = kFilesAheadPerThread * threads;
  TAddSchedule schedule(aFileNames.size(), threads, filesAhead, kInFlightBudget);
  // No more buffers idle than files can be in flight at once.
  TFileBufferPool buffers(kIdleBuffersBudget, filesAhead + threads);
  const auto prepare = [&](TInFlight& item) {
    try {
      const std::string& path = aFileNames[item.Index];
      std::string name = RelativeArchiveName(aRootDir, path);
      item.Source.emplace(platform::ToFsPath(path), platform::TFileMode::fmOpenReadShared);
      const auto size = static_cast<std::uint64_t>(item.Source->Size());
      if (size > UINT32_MAX) ThrowTooLarge(name);
      const bool onDisk = !fCompress && !fFormat->CutsFiles() && size > kReadWholeLimit;
      const std::uint64_t held = onDisk ? 0 : fCompress ? 2 * size : size;  // with its packed copy
      if (!schedule.Reserve(item.Index, held, item.Reservation)) return;    // adding stopped
      TPreparedFile& file = item.File.emplace(TPreparedFile{std::move(name), {}, {}, {}, {}});
      if (onDisk) {
        file.Source = &*item.Source;
        file.SourceSize = size;
      } else {
        item.Buffers = buffers.Take(static_cast<std::size_t>(size));
        file.Data = platform::ReadWholeFile(*item.Source, static_cast<std::size_t>(size),
                                            item.Buffers.Read);
        file.SpareOutputs = std::move(item.Buffers.Outputs);
        item.Source.reset();
      }
      PrepareFile(file, sync);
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
    // A failed write leaves an archive that can never be saved.
    const bool lost = item.Error && IsWriteFailure(item.Error);
    try {
      if (!onDone) {
        if (item.Error) firstError = item.Error;
        return item.Error != nullptr;
      }
      return onDone(item.Index, item.Error) || lost;
    } catch (...) {
      procError = std::current_exception();
      return true;
    }
  };

  TInFlightPool pool(buffers);
  const auto work = [&] {
    while (const std::optional<std::size_t> index = schedule.Take()) {
      TInFlight* item = pool.Take(*index);
      prepare(*item);
      schedule.Finish(*index, item->Reservation, [&, item](bool stopped) {
        // Files read ahead of a stop are not added.
        const bool stop = !stopped && commit(*item);
        pool.Give(item);
        return stop;
      });
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < threads && i < aFileNames.size(); ++i) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  if (procError) std::rethrow_exception(procError);
  if (firstError) std::rethrow_exception(firstError);
}

}  // namespace vesk
