#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/PerThread.h"

namespace vesk::platform {
namespace {

std::atomic<int> intactDestructions{0};
std::atomic<int> destructions{0};

// Knows whether its own memory still holds what the constructor put there when it is destroyed.
struct TWitness {
  static constexpr std::uint64_t kMark = 0x5645534B54455354;
  std::array<std::uint64_t, 4> Marks{kMark, kMark, kMark, kMark};
  std::vector<char> Buffer = std::vector<char>(4096);
  ~TWitness() {
    ++destructions;
    bool intact = true;
    for (std::uint64_t mark : Marks) intact = intact && mark == kMark;
    if (intact) ++intactDestructions;
  }
};

// Threads that end while others allocate: the objects of each are destroyed once, whole.
TEST(PerThreadTest, EachEndingThreadDestroysItsOwnObjectIntact) {
  constexpr int kRounds = 20;
  constexpr int kThreads = 8;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([] {
        TWitness& witness = PerThread<TWitness>();
        EXPECT_EQ(&witness, &PerThread<TWitness>());  // the same object on every call
        witness.Buffer[0] = 1;
      });
    for (std::thread& thread : threads) thread.join();
    std::vector<std::vector<char>> churn(64, std::vector<char>(48));  // reuses freed blocks
  }
  EXPECT_EQ(destructions, kRounds * kThreads);
  EXPECT_EQ(intactDestructions, kRounds * kThreads);
}

TEST(PerThreadTest, TagsKeepObjectsOfOneTypeApart) {
  int& first = PerThread<int, struct TFirstTag>();
  int& second = PerThread<int, struct TSecondTag>();
  EXPECT_NE(&first, &second);
}

}  // namespace
}  // namespace vesk::platform
