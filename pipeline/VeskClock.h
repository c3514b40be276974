#pragma once
// Time as workers see it: the stamps of their log lines, the repeat rule and the pause before the
// output folder is made again. An interface, so tests run all of these without waiting.
#include <chrono>

namespace vesk::pipeline {

class IVeskClock {
 public:
  virtual ~IVeskClock() = default;
  // Time since a fixed origin; only differences count.
  virtual std::chrono::milliseconds Now() const = 0;
  virtual void Sleep(std::chrono::milliseconds span) const = 0;
};

// A monotonic clock: changing the system's date does not disturb stamps or the repeat rule.
const IVeskClock& SystemClock();

}  // namespace vesk::pipeline
