#include "platform/UnfinishedFiles.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/FileOperations.h"
#include "platform/Folders.h"

namespace vesk::platform {
namespace {

enum class TUnfinishedKind { ukFile, ukFolder };

struct TUnfinishedFiles {
  // Recursive: a step of several changes creates and forgets paths while it holds the lock.
  std::recursive_mutex Mutex;
  std::map<std::filesystem::path, TUnfinishedKind> Paths;
};

// Lock-free, so a signal handler may set it.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

TUnfinishedFiles& Registry() {
  // Never destroyed: an interruption may come while static objects are being torn down.
  static auto* registry = new TUnfinishedFiles;
  return *registry;
}

void Remove(const std::filesystem::path& path, TUnfinishedKind kind) {
  std::error_code ignored;
  if (kind == TUnfinishedKind::ukFolder)
    DeleteFolderTree(path, ignored);
  else
    RemoveFile(path, ignored);
}

}  // namespace

void CreateUnfinished(const std::filesystem::path& path, const std::function<void()>& create) {
  TUnfinishedFiles& registry = Registry();
  std::lock_guard guard(registry.Mutex);
  create();
  registry.Paths.insert_or_assign(path, TUnfinishedKind::ukFile);
}

void AddUnfinishedFolder(const std::filesystem::path& folder) {
  TUnfinishedFiles& registry = Registry();
  std::lock_guard guard(registry.Mutex);
  registry.Paths.insert_or_assign(folder, TUnfinishedKind::ukFolder);
}

void AsOneStep(const std::function<void()>& step) {
  std::lock_guard guard(Registry().Mutex);
  step();
}

bool CompleteAsOneStep(const std::function<void()>& complete) {
  std::lock_guard guard(Registry().Mutex);
  if (InterruptRequested()) return false;
  complete();
  return true;
}

std::error_code MoveFinishedFileOver(const std::filesystem::path& unfinished,
                                     const std::filesystem::path& target) {
  std::error_code error;
  const bool moved = CompleteAsOneStep([&] {
    MoveFileOver(unfinished, target, error);
    if (!error) ForgetUnfinished(unfinished);
  });
  if (!moved) error = std::make_error_code(std::errc::operation_canceled);
  return error;
}

void ForgetUnfinished(const std::filesystem::path& path) {
  TUnfinishedFiles& registry = Registry();
  std::lock_guard guard(registry.Mutex);
  registry.Paths.erase(path);
}

void RemoveUnfinished(const std::filesystem::path& path) {
  TUnfinishedKind kind = TUnfinishedKind::ukFile;
  {
    TUnfinishedFiles& registry = Registry();
    std::lock_guard guard(registry.Mutex);
    if (const auto found = registry.Paths.find(path); found != registry.Paths.end())
      kind = found->second;
  }
  Remove(path, kind);
  ForgetUnfinished(path);
}

void RemoveUnfinishedFilesForGood() {
  RequestInterrupt();
  TUnfinishedFiles& registry = Registry();
  // Left locked: nothing may be created, and so left behind, after this.
  registry.Mutex.lock();
  // Files first: those inside an unfinished folder are gone before it is.
  for (const TUnfinishedKind kind : {TUnfinishedKind::ukFile, TUnfinishedKind::ukFolder})
    for (const auto& [path, pathKind] : registry.Paths)
      if (pathKind == kind) Remove(path, kind);
}

void RequestInterrupt() noexcept {
  gInterrupted.store(true);
}

bool InterruptRequested() noexcept {
  return gInterrupted.load();
}

}  // namespace vesk::platform
