#pragma once
#include "archive/ReadWriteSync.h"

namespace vesk {

// Holds the archive's optional lock; released exactly once on every way out.
class TArchiveLock {
 public:
  explicit TArchiveLock(IReadWriteSync* sync) : fSync(sync) { Lock(); }
  ~TArchiveLock() { Unlock(); }
  TArchiveLock(const TArchiveLock&) = delete;
  TArchiveLock& operator=(const TArchiveLock&) = delete;

  void Lock() {
    if (fSync != nullptr && !fHeld) {
      fSync->BeginWrite();
      fHeld = true;
    }
  }
  void Unlock() {
    if (fSync != nullptr && fHeld) {
      fSync->EndWrite();
      fHeld = false;
    }
  }
  // Whether other threads may run beside this one, so slow work is worth doing unlocked.
  bool IsShared() const { return fSync != nullptr; }

 private:
  IReadWriteSync* fSync;
  bool fHeld = false;
};

// Releases the lock for the lifetime of this object and takes it back after.
class TUnlockedScope {
 public:
  explicit TUnlockedScope(TArchiveLock& lock) : fLock(lock) { fLock.Unlock(); }
  ~TUnlockedScope() { fLock.Lock(); }
  TUnlockedScope(const TUnlockedScope&) = delete;
  TUnlockedScope& operator=(const TUnlockedScope&) = delete;

 private:
  TArchiveLock& fLock;
};

}  // namespace vesk
