#pragma once
#include <mutex>

namespace vesk {

// Optional lock the caller hands to an archive; the engine only uses its exclusive side.
class IReadWriteSync {
 public:
  virtual ~IReadWriteSync() = default;
  virtual void BeginWrite() = 0;
  virtual void EndWrite() = 0;
};

// A plain mutual-exclusion lock, as the archive builder uses.
class TMutexSync final : public IReadWriteSync {
 public:
  void BeginWrite() override { fMutex.lock(); }
  void EndWrite() override { fMutex.unlock(); }

 private:
  std::mutex fMutex;
};

}  // namespace vesk
