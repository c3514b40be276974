/*
 * Builds each top-level worker on the caller's thread and gives it to StartDetached, which owns it
 * from then on. StartDetached raises runningWorkers before returning, so a later WaitForWorkers on
 * the same thread cannot miss that worker.
 */
#include "pipeline/Workers.h"

#include <chrono>
#include <thread>

#include "pipeline/ArchiveThread.h"
#include "pipeline/BuildFileThread.h"

namespace vesk::pipeline {

void StartBuildFileThread(IVeskWindowPort& port, TVeskWindowState& state,
                          std::vector<std::string> fileFilter) {
  StartBuildFileThread(port, state, std::move(fileFilter), SystemClock());
}

void StartArchiveThread(IVeskWindowPort& port, TVeskWindowState& state, games::TVeskGame& thisGame,
                        TArchiveSettings settings) {
  StartArchiveThread(port, state, thisGame, settings, SystemClock());
}

void StartBuildFileThread(IVeskWindowPort& port, TVeskWindowState& state,
                          std::vector<std::string> fileFilter, const IVeskClock& clock) {
  // The context keeps references to port, state and clock, so a clock passed in must outlive the
  // worker as well.
  TVeskThread::StartDetached(std::make_unique<TBuildFileThread>(TWorkerContext{port, state, clock},
                                                                std::move(fileFilter)));
}

void StartArchiveThread(IVeskWindowPort& port, TVeskWindowState& state, games::TVeskGame& thisGame,
                        TArchiveSettings settings, const IVeskClock& clock) {
  TVeskThread::StartDetached(
      std::make_unique<TArchiveThread>(TWorkerContext{port, state, clock}, thisGame, settings));
}

// Must not run on the thread that serves the port's hand-overs: a worker waiting for its effect
// there would never finish, and the count would never reach zero.
void WaitForWorkers(const TVeskWindowState& state) {
  while (state.runningWorkers.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace vesk::pipeline
