/*
 * Keeps idle buffer sets in one deque guarded by a mutex. Take moves a fitting set out, Give
 * appends one at the back and drops sets from the front until both limits hold. The idle byte
 * total follows each move and counts read and output capacity together, while a fit is judged by
 * the read buffer alone.
 */
#include "archive/FileBuffers.h"

namespace vesk {
namespace {

// The largest read buffer a file of `size` bytes is given from the idle ones.
std::size_t LargestFit(std::size_t size) {
  return 2 * size + platform::kCopyChunkSize;
}

}  // namespace

std::size_t TFileBuffers::Capacity() const {
  std::size_t capacity = Read.Capacity();
  for (const std::vector<std::uint8_t>& output : Outputs) capacity += output.capacity();
  return capacity;
}

TFileBufferPool::TFileBufferPool(std::uint64_t idleBytes, std::size_t idleCount)
    : fIdleBytesLimit(idleBytes), fIdleCountLimit(idleCount) {}

TFileBuffers TFileBufferPool::Take(std::size_t size) {
  std::lock_guard guard(fMutex);
  auto best = fIdle.end();
  for (auto idle = fIdle.begin(); idle != fIdle.end(); ++idle) {
    const std::size_t capacity = idle->Read.Capacity();
    if (capacity >= size && capacity <= LargestFit(size) &&
        (best == fIdle.end() || capacity < best->Read.Capacity()))
      best = idle;
  }
  // With no fit the caller starts from an empty set and the idle ones stay untouched.
  if (best == fIdle.end()) return {};
  TFileBuffers buffers = std::move(*best);
  fIdle.erase(best);
  fIdleBytes -= buffers.Capacity();
  return buffers;
}

void TFileBufferPool::Give(TFileBuffers buffers) {
  const std::size_t capacity = buffers.Capacity();
  if (capacity == 0) return;
  // Declared before the guard, so it is destroyed after the guard unlocks.
  std::vector<TFileBuffers> released;  // freed once the lock is let go
  std::lock_guard guard(fMutex);
  fIdle.push_back(std::move(buffers));
  fIdleBytes += capacity;
  while (!fIdle.empty() && (fIdleBytes > fIdleBytesLimit || fIdle.size() > fIdleCountLimit)) {
    fIdleBytes -= fIdle.front().Capacity();
    released.push_back(std::move(fIdle.front()));
    fIdle.pop_front();
  }
}

}  // namespace vesk
