/*
 * Provides the workers' real clock, one stateless object that reads steady time and blocks the
 * calling thread to sleep.
 */
#include "pipeline/VeskClock.h"

#include <thread>

namespace vesk::pipeline {
namespace {

class TSteadyClock final : public IVeskClock {
 public:
  std::chrono::milliseconds Now() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  void Sleep(std::chrono::milliseconds span) const override { std::this_thread::sleep_for(span); }
};

}  // namespace

const IVeskClock& SystemClock() {
  // Initialized once, even if several threads make the first call together.
  static const TSteadyClock clock;
  return clock;
}

}  // namespace vesk::pipeline
