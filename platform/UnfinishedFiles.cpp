#include "platform/UnfinishedFiles.h"

#include <mutex>
#include <set>

#include "platform/FileOperations.h"

namespace vesk::platform {
namespace {

struct TUnfinishedFiles {
  std::mutex Mutex;
  std::set<std::filesystem::path> Paths;
};

TUnfinishedFiles& Registry() {
  // Never destroyed: an interruption may come while static objects are being torn down.
  static auto* registry = new TUnfinishedFiles;
  return *registry;
}

}  // namespace

void CreateUnfinished(const std::filesystem::path& path, const std::function<void()>& create) {
  TUnfinishedFiles& registry = Registry();
  std::lock_guard guard(registry.Mutex);
  create();
  registry.Paths.insert(path);
}

void ForgetUnfinished(const std::filesystem::path& path) {
  TUnfinishedFiles& registry = Registry();
  std::lock_guard guard(registry.Mutex);
  registry.Paths.erase(path);
}

void RemoveUnfinished(const std::filesystem::path& path) {
  std::error_code ignored;
  RemoveFile(path, ignored);
  ForgetUnfinished(path);
}

void RemoveUnfinishedFilesForGood() {
  TUnfinishedFiles& registry = Registry();
  // Left locked: no file may be created, and so left behind, after this.
  registry.Mutex.lock();
  for (const std::filesystem::path& path : registry.Paths) {
    std::error_code ignored;
    RemoveFile(path, ignored);
  }
}

}  // namespace vesk::platform
