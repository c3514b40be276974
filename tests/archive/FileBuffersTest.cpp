// The buffers that adding files reads and compresses into: which idle one a file gets, and what
// idle memory the pool lets go of.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/FileBuffers.h"

namespace vesk {
namespace {

constexpr std::size_t kMiB = 1u << 20;
constexpr std::size_t kKiB = 1u << 10;

TFileBuffers BuffersOf(std::size_t read, std::size_t output = 0) {
  TFileBuffers buffers;
  buffers.Read.Resize(read);
  if (output > 0) buffers.Outputs.emplace_back().reserve(output);
  return buffers;
}

TEST(FileBufferPoolTest, AFileGetsTheSmallestIdleBufferThatHoldsItWithoutPinningABigOne) {
  struct Case {
    std::size_t size;
    std::size_t capacity;  // of the read buffer it gets; 0: none idle fits
  };
  for (const Case& c : {Case{50 * kKiB, 100 * kKiB}, Case{100 * kKiB, 100 * kKiB},
                        Case{200 * kKiB, 1 * kMiB}, Case{3 * kMiB, 4 * kMiB}, Case{5 * kMiB, 0},
                        Case{1 * kKiB, 100 * kKiB}, Case{0, 100 * kKiB}}) {
    SCOPED_TRACE(c.size);
    TFileBufferPool pool(64 * kMiB, 8);
    for (const std::size_t idle : {4 * kMiB, 100 * kKiB, 1 * kMiB}) pool.Give(BuffersOf(idle));
    EXPECT_EQ(pool.Take(c.size).Read.Capacity(), c.capacity);
  }
  // 4 MiB is more than twice what 1 MiB needs, give or take a chunk: a fresh buffer is cheaper
  // than pinning it while the file waits.
  TFileBufferPool pool(64 * kMiB, 8);
  pool.Give(BuffersOf(4 * kMiB));
  EXPECT_EQ(pool.Take(1 * kMiB).Read.Capacity(), 0u);
  EXPECT_EQ(pool.Take(2 * kMiB).Read.Capacity(), 4 * kMiB);
}

TEST(FileBufferPoolTest, CompressedFormsComeBackWithTheirReadBuffer) {
  TFileBufferPool pool(64 * kMiB, 8);
  pool.Give(BuffersOf(1 * kMiB, 300 * kKiB));
  const TFileBuffers buffers = pool.Take(1 * kMiB);
  ASSERT_EQ(buffers.Outputs.size(), 1u);
  EXPECT_GE(buffers.Outputs[0].capacity(), 300 * kKiB);
  EXPECT_EQ(buffers.Capacity(), 1 * kMiB + buffers.Outputs[0].capacity());
}

TEST(FileBufferPoolTest, IdleBuffersBeyondEitherLimitGoBackLeastRecentlyUsedFirst) {
  struct Case {
    const char* what;
    std::uint64_t bytes;
    std::size_t count;
  };
  // Three buffers given in turn; either limit leaves room for the last two only.
  for (const Case& c : {Case{"bytes", 3 * kMiB, 8}, Case{"count", 64 * kMiB, 2}}) {
    SCOPED_TRACE(c.what);
    TFileBufferPool pool(c.bytes, c.count);
    pool.Give(BuffersOf(1000 * kKiB));
    pool.Give(BuffersOf(1100 * kKiB, 100 * kKiB));
    pool.Give(BuffersOf(1200 * kKiB));
    EXPECT_EQ(pool.Take(900 * kKiB).Read.Capacity(), 1100 * kKiB);
    EXPECT_EQ(pool.Take(900 * kKiB).Read.Capacity(), 1200 * kKiB);
    EXPECT_EQ(pool.Take(900 * kKiB).Read.Capacity(), 0u);
  }
  TFileBufferPool pool(1 * kMiB, 8);  // a buffer larger than the limit is never kept
  pool.Give(BuffersOf(2 * kMiB));
  EXPECT_EQ(pool.Take(2 * kMiB).Read.Capacity(), 0u);
}

TEST(FileBufferPoolTest, ABufferMovedFromIsEmptyAndGrowsAgain) {
  TFileBuffers first = BuffersOf(64 * kKiB, 64 * kKiB);
  const TFileBuffers second = std::move(first);
  EXPECT_EQ(second.Capacity(), 128 * kKiB);
  EXPECT_EQ(first.Capacity(), 0u);  // NOLINT(bugprone-use-after-move): what is tested
  const std::span<std::uint8_t> room = first.Read.Resize(4 * kKiB);
  ASSERT_NE(room.data(), nullptr);
  std::memset(room.data(), 0xAB, room.size());
  EXPECT_EQ(first.Read.Capacity(), 4 * kKiB);
}

}  // namespace
}  // namespace vesk
