#pragma once
// The memory files are read and compressed into while they are added, reused from file to file:
// memory fresh from the system costs a page fault for every 4 KiB, and taking it anew for every
// file cost compressed packing on two threads more time in the kernel than the second thread won.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/File.h"

namespace vesk {

// What one file is read into and compressed into.
struct TFileBuffers {
  platform::TReadBuffer Read;
  std::vector<std::vector<std::uint8_t>> Outputs;  // compressed forms emptied for the next file

  std::size_t Capacity() const;
};

// Buffers idle between files. A file gets the smallest idle one that holds it, and none that is
// more than twice as large as it needs (give or take a chunk), so a small file does not pin a big
// block; beyond a byte and a count limit the least recently used go back to the system, so idle
// memory stays bounded whatever the file sizes. Used by several threads at once.
class TFileBufferPool {
 public:
  TFileBufferPool(std::uint64_t idleBytes, std::size_t idleCount);
  // Buffers for a file of `size` bytes; empty ones when none idle fits.
  TFileBuffers Take(std::size_t size);
  void Give(TFileBuffers buffers);

 private:
  const std::uint64_t fIdleBytesLimit;
  const std::size_t fIdleCountLimit;
  std::mutex fMutex;
  std::deque<TFileBuffers> fIdle;  // the least recently given first
  std::uint64_t fIdleBytes = 0;
};

}  // namespace vesk
