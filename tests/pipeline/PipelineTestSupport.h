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
  void Clear();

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

#include <map>
#include <memory>
#include <set>

#include "games/GameTable.h"
#include "payloads/Payloads.h"
#include "pipeline/ArchiveSettings.h"
#include "pipeline/WindowState.h"
#include "tests/games/GameFixture.h"

namespace vesk::test {

// Relative path (with "/") and bytes of every file below a folder.
std::map<std::string, Bytes> FilesBelow(const std::filesystem::path& folder);

// Games installed through registry keys of the test, the test's folder as the working folder (the
// output folder lies below it), a recording port and a manual clock.
class PackingTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs the game of this short name (SSE, TES5, FO4, FO76, ...) and returns its profile.
  games::TVeskGame& Game(std::string_view shortName);
  // Writes a file below the game's data folder (relative with "/").
  void WriteData(games::TVeskGame& game, std::string_view relative, const Bytes& bytes);
  // Runs the file list builder, then the packing run, each to its end, as the window does.
  void Scan(games::TVeskGame& game, std::vector<std::string> filter = {});
  void Pack(games::TVeskGame& game, pipeline::TArchiveSettings settings);
  // Scans the game, forgets the scan's messages, and packs.
  void ScanAndPack(games::TVeskGame& game, pipeline::TArchiveSettings settings);
  std::filesystem::path Output(const games::TVeskGame& game) const;
  // The relative paths of every file in the game's output folder.
  std::set<std::string> OutputNames(const games::TVeskGame& game) const;

  TRecordingPort port;
  TManualClock clock;
  pipeline::TVeskWindowState state;

 private:
  std::filesystem::path fOldWorkingFolder;
  payloads::TPayloads fPayloads;
  games::TGameList fGames;
};

}  // namespace vesk::test
