#pragma once
// The common base of the workers: a start time and a name prefix for every log line, the repeat
// rule that thins identical messages, and the hand-over of every effect to the window's thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pipeline/VeskClock.h"
#include "pipeline/WindowPort.h"
#include "pipeline/WindowState.h"

namespace vesk::pipeline {

// What every worker reaches: the window (through its port), the shared state and the time.
struct TWorkerContext {
  IVeskWindowPort& Port;
  TVeskWindowState& State;
  const IVeskClock& Clock;
};

// done / total as a percentage, rounded to the nearest integer with halves to even.
int ProgressPercent(std::size_t done, std::size_t total);

// "Error: " and the failure's own text.
std::string ErrorText(const std::exception& failure);

class TVeskThread {
 public:
  explicit TVeskThread(const TWorkerContext& context);
  virtual ~TVeskThread() = default;
  TVeskThread(const TVeskThread&) = delete;
  TVeskThread& operator=(const TVeskThread&) = delete;

  // A top-level worker: raises runningWorkers, runs on a thread of its own that nobody waits for,
  // releases the worker and lowers runningWorkers as its very last action.
  static void StartDetached(std::unique_ptr<TVeskThread> worker);
  // A nested worker: runs on a thread of its own; returns when it has ended.
  void RunAndWait();
  // Whether this worker logged an "Error: " line: the step it stands for failed.
  bool ReportedError() const { return fReportedError.load(); }

 protected:
  // The thread body. A failure escaping it becomes an "Error: " log line.
  virtual void Execute() = 0;

  void ClearProgress();
  void AddMessage(std::string_view message, bool onStatus, bool onlyStatus);
  // Hands a position over only when it differs from the last one this worker handed over.
  void UpdateProgress(std::size_t done, std::size_t total);
  // The busy switch (show = idle). Idle with both lists empty also reports that nothing can be
  // packed and switches Create Archive off, in the same hand-over.
  void UpdateUI(bool show, bool fileList);
  // The busy switch alone, for work that packs nothing.
  void UpdateBusy(bool show);
  // Runs a nested worker to its end; an error it reported counts as this worker's own. Returns
  // whether it ran without one.
  bool RunNested(TVeskThread& worker);
  // Runs an effect on the window's thread and waits for it.
  void HandOver(const std::function<void()>& effect);

  IVeskWindowPort& Port() { return fContext.Port; }
  TVeskWindowState& State() { return fContext.State; }
  const IVeskClock& Clock() const { return fContext.Clock; }
  const TWorkerContext& Context() const { return fContext; }

  std::string Prefix = "Background Loader: ";

 private:
  // The stamped line, or nothing when the repeat rule drops the message.
  std::optional<std::string> FormatMessage(std::string_view message);
  void RunGuarded() noexcept;

  TWorkerContext fContext;
  std::chrono::milliseconds threadStartTime;
  std::optional<std::chrono::milliseconds> lastShownTime;
  std::string lastShownMessage;
  int fShownProgress = -1;
  std::atomic<bool> fReportedError{false};  // pool threads of one worker may report at once
};

}  // namespace vesk::pipeline
