#pragma once
// Fixtures of the pipeline tests: a window port that records every effect (running each one at
// once), a clock that moves only when told to, and a game profile over folders of the test.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "pipeline/VeskClock.h"
#include "pipeline/WindowPort.h"

namespace vesk::test {

struct TRecordedMessage {
  std::string Line;
  bool OnStatus;
  bool OnlyStatus;
};

class TRecordingPort final : public pipeline::IVeskWindowPort {
 public:
  void RunOnUiThread(const std::function<void()>& effect) override;
  void AddMessage(const std::string& message, bool onStatus, bool onlyStatus) override;
  void SetProgress(int position) override;
  void SetBusy(bool show, bool fileList) override;
  void SetRunEnabled(bool enabled) override;
  void AppendFileList(const std::vector<std::string>& lines) override;

  // Every effect in order, one text each: "message <line> [status] [only]", "progress <n>",
  // "busy <show> <fileList>", "run <enabled>", "files <count>".
  std::vector<std::string> Effects() const;
  std::vector<TRecordedMessage> Messages() const;
  // The lines the log shows (status-only messages left out), without their "[nn:ss] " stamps.
  std::vector<std::string> LogLines() const;
  std::vector<std::string> FileListLines() const;
  std::vector<int> Progress() const;
  int HandOvers() const { return fHandOvers; }

 private:
  mutable std::recursive_mutex fMutex;
  std::vector<std::string> fEffects;
  std::vector<TRecordedMessage> fMessages;
  std::vector<std::string> fFileList;
  std::vector<int> fProgress;
  std::atomic<int> fHandOvers{0};
};

class TManualClock final : public pipeline::IVeskClock {
 public:
  std::chrono::milliseconds Now() const override { return std::chrono::milliseconds(fNow.load()); }
  // Sleeping only moves the time on.
  void Sleep(std::chrono::milliseconds span) const override { fNow += span.count(); }
  void Advance(std::chrono::milliseconds span) { fNow += span.count(); }

 private:
  mutable std::atomic<long long> fNow{1'000'000};
};

// The line without its "[nn:ss] " stamp.
std::string Unstamped(const std::string& line);

}  // namespace vesk::test
