// Figures for the file list builder: a scan of many small files through a port that only counts
// its hand-overs, as a window would receive them; time, page faults and peak memory of each scan.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchSupport.h"
#include "games/VeskGame.h"
#include "pipeline/BannedFileNames.h"
#include "pipeline/Workers.h"

namespace fs = std::filesystem;
using namespace vesk;

namespace {

// Stands in for a window without any event queue: an effect handed over runs at once on the
// calling thread, before RunOnUiThread returns. Lines adds up the lines received, not the calls
// that brought them.
class TCountingPort final : public pipeline::IVeskWindowPort {
 public:
  void RunOnUiThread(const std::function<void()>& effect) override {
    ++HandOvers;
    effect();
  }
  void AddMessage(const std::string&, bool, bool) override { ++Messages; }
  void SetProgress(int) override { ++Progress; }
  void SetBusy(bool, bool) override {}
  void SetRunEnabled(bool) override {}
  void AppendFileList(const std::vector<std::string>& lines) override { Lines += lines.size(); }

  std::size_t HandOvers = 0, Messages = 0, Progress = 0, Lines = 0;
};

// count empty files in folders of 100, below <root>/Data; reused when already there.
fs::path MakeTree(const fs::path& root, std::size_t count) {
  const fs::path data = root / "Data";
  // The count is part of the marker's name, so asking for another number of files finds no marker
  // and builds the tree anew.
  const fs::path done = root / ("complete-" + std::to_string(count));
  if (fs::exists(done)) return data;
  // Clears the whole work folder, including markers for other counts, so the new tree holds no
  // files of an earlier one.
  fs::remove_all(root);
  for (std::size_t i = 0; i < count; ++i) {
    const fs::path folder = data / "meshes" / ("set" + std::to_string(i / 100));
    // The first file of each hundred creates the folder for all of them: file 250 goes into
    // "set2", which file 200 made.
    if (i % 100 == 0) fs::create_directories(folder);
    std::ofstream(folder / ("part" + std::to_string(i) + ".nif"));
  }
  // Comes last, so an interrupted build is not taken for a complete one.
  std::ofstream{done};
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  bench::HandleOptions(argc, argv,
                       "vesk_scan_bench [work folder] [files, default 100000]\n"
                       "Scans a generated folder of small files through a port that counts its "
                       "hand-overs.");
  // The arguments are read here because the second one is a number of files, not the megabytes the
  // shared helper expects.
  const fs::path work =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vesk-scan-bench";
  const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 100'000;
  const fs::path data = MakeTree(work, count);

  games::TVeskGame game("SSE", "Skyrim Special Edition", baSSE, false, false);
  game.InputDataPath = data.string();
  // Each scan gets a new port and state, so counts do not carry over. The first may also pay for
  // reading folders the system has not cached yet.
  for (int run = 0; run < 3; ++run) {
    TCountingPort port;
    pipeline::TVeskWindowState state;
    state.thisGame = &game;
    state.isBuildingFileList = true;
    const bench::TRunMeter meter;
    pipeline::StartBuildFileThread(port, state, pipeline::BannedFileNamePaths());
    // The scan must have ended before the meter stops and the results are read, and before `port`
    // and `state`, which it was given, go out of scope.
    pipeline::WaitForWorkers(state);
    const bench::TRunCost cost = meter.Stop();
    std::printf(
        "scan of %zu files: %zu kept, %zu hand-overs (%zu messages, %zu progress positions, %zu "
        "file-list lines)\n  %s\n",
        count, state.archiveList.size(), port.HandOvers, port.Messages, port.Progress, port.Lines,
        bench::Describe(cost).c_str());
  }
  return 0;
}
