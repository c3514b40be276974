#include "pipeline/VeskThread.h"

#include <cstdio>
#include <thread>
#include <utility>

namespace vesk::pipeline {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kRepeatWindow{1000};

// "nn:ss": whole minutes and seconds; hours are not shown, so minutes start again after each.
std::string Stamp(milliseconds elapsed) {
  const long long seconds = elapsed.count() < 0 ? 0 : elapsed.count() / 1000;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return text;
}

}  // namespace

int ProgressPercent(std::size_t done, std::size_t total) {
  const std::size_t scaled = done * 100;
  std::size_t percent = scaled / total;
  const std::size_t twiceRest = scaled % total * 2;
  if (twiceRest > total || (twiceRest == total && percent % 2 == 1)) ++percent;
  return static_cast<int>(percent);
}

std::string ErrorText(const std::exception& failure) {
  return std::string("Error: ") + failure.what();
}

TVeskThread::TVeskThread(const TWorkerContext& context)
    : fContext(context), threadStartTime(context.Clock.Now()) {}

void TVeskThread::StartDetached(std::unique_ptr<TVeskThread> worker) {
  std::atomic<int>& running = worker->State().runningWorkers;
  ++running;
  try {
    std::thread([worker = std::move(worker), &running]() mutable {
      worker->RunGuarded();
      worker.reset();
      // The window may go away as soon as it sees zero, so nothing of it is touched after this.
      --running;
    }).detach();
  } catch (...) {
    --running;
    throw;
  }
}

void TVeskThread::RunAndWait() {
  std::thread thread([this] { RunGuarded(); });
  thread.join();
}

bool TVeskThread::RunNested(TVeskThread& worker) {
  worker.RunAndWait();
  if (!worker.ReportedError()) return true;
  fReportedError = true;
  return false;
}

// An escaping failure would end the process; the user gets its text instead.
void TVeskThread::RunGuarded() noexcept {
  try {
    Execute();
  } catch (const std::exception& e) {
    try {
      AddMessage(ErrorText(e), true, false);
    } catch (...) {
    }
  } catch (...) {
    try {
      AddMessage("Error: An unknown failure ended the work.", true, false);
    } catch (...) {
    }
  }
}

void TVeskThread::HandOver(const std::function<void()>& effect) {
  fContext.Port.RunOnUiThread(effect);
}

void TVeskThread::ClearProgress() {
  fShownProgress = 0;
  HandOver([this] { fContext.Port.SetProgress(0); });
}

std::optional<std::string> TVeskThread::FormatMessage(std::string_view message) {
  const milliseconds now = fContext.Clock.Now();
  if (!lastShownTime) lastShownTime = now;
  if (now - *lastShownTime <= kRepeatWindow && message == lastShownMessage) return std::nullopt;
  std::string line = "[" + Stamp(now - threadStartTime) + "] " + Prefix;
  line += message;
  lastShownTime = now;
  lastShownMessage = message;
  return line;
}

void TVeskThread::AddMessage(std::string_view message, bool onStatus, bool onlyStatus) {
  // Counted before the repeat rule, which may drop a second identical error line.
  if (message.starts_with("Error: ")) fReportedError = true;
  const std::optional<std::string> line = FormatMessage(message);
  if (!line) return;
  HandOver([&] { fContext.Port.AddMessage(*line, onStatus, onlyStatus); });
}

void TVeskThread::UpdateProgress(std::size_t done, std::size_t total) {
  const int position = ProgressPercent(done, total);
  if (position == fShownProgress) return;
  fShownProgress = position;
  HandOver([&] { fContext.Port.SetProgress(position); });
}

void TVeskThread::UpdateUI(bool show, bool fileList) {
  ClearProgress();
  // The lists are read here, on the worker's thread, while the window's controls are still
  // disabled; the whole switch is one hand-over, so no click can fall between its steps.
  const bool nothingToPack =
      show && fContext.State.archiveList.empty() && fContext.State.textureList.empty();
  const std::optional<std::string> error =
      nothingToPack ? FormatMessage("Error: No valid files were found in the directory!")
                    : std::nullopt;
  HandOver([&] {
    fContext.Port.SetBusy(show, fileList);
    if (!nothingToPack) return;
    if (error) fContext.Port.AddMessage(*error, true, false);
    fContext.Port.SetRunEnabled(false);
  });
}

void TVeskThread::UpdateBusy(bool show) {
  ClearProgress();
  HandOver([&] { fContext.Port.SetBusy(show, false); });
}

}  // namespace vesk::pipeline
