#include "pipeline/Workers.h"

#include <chrono>
#include <thread>

namespace vesk::pipeline {

void WaitForWorkers(const TVeskWindowState& state) {
  while (state.runningWorkers.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace vesk::pipeline
