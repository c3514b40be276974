// Figures for the read side, through the vesk-archive program as a user runs it: extracting
// archives of each codec with one and with two threads (time, page faults and peak memory of
// each), and listing an archive of 100,000 files.
//   vesk_extract_bench [work folder] [corpus MB]
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "bench/BenchSupport.h"

namespace fs = std::filesystem;
using namespace vesk;
using vesk::bench::Describe;
using vesk::bench::TRunCost;

namespace {

// A failure is reported but the cost is still returned, so the benchmark goes on and its figures
// then include the failed run. `arguments` must not be empty, as its first entry names the command
// in the message.
TRunCost RunArchiveTool(const std::vector<std::string>& arguments) {
  const TRunCost cost = vesk::bench::RunProgram(VESK_ARCHIVE_EXE, arguments);
  if (cost.ExitStatus != 0) std::fprintf(stderr, "failed: vesk-archive %s\n", arguments[0].c_str());
  return cost;
}

// Turns "folder3/sub0/file40.pex" into the backslash form used for names inside an archive. The
// parameter is a copy, so the caller's list keeps the "/" it needs to find the files on disk.
std::string ArchiveName(std::string relative) {
  for (char& c : relative)
    if (c == '/') c = '\\';
  return relative;
}

// The complete list of names goes to CreateArchive first; the files are then added one by one from
// disk, and Save comes last.
void PackCorpus(const fs::path& corpus, const std::vector<std::string>& files,
                const fs::path& output, TBSArchiveType type, bool compress = true) {
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(ArchiveName(file));
  TBSArchive archive;
  archive.SetCompress(compress);
  archive.CreateArchive(output.string(), type, names);
  for (const auto& file : files) archive.AddFile(corpus.string(), (corpus / file).string());
  archive.Save();
}

// Runs each thread count twice and keeps the faster run. The counts alternate within a round, so a
// slow spell of the machine is less likely to hit only one of them.
void BenchExtract(const fs::path& work, const fs::path& archive, std::uintmax_t bytes,
                  const char* label) {
  const fs::path out = work / "out";
  std::printf("extract %s (%.0f MB of files, archive %.0f MB):\n", label, bytes / 1e6,
              fs::file_size(archive) / 1e6);
  // Indexed by thread count, so slot 0 stays unused.
  TRunCost best[3];
  for (int round = 0; round < 2; ++round)
    for (int threads : {1, 2}) {
      // Each run starts without an output folder, so none of them overwrites files left by the one
      // before.
      fs::remove_all(out);
      const TRunCost run = RunArchiveTool(
          {"extract", archive.string(), out.string(), "--threads", std::to_string(threads)});
      // The first round must fill the slot unconditionally: its initial 0 seconds could never be
      // beaten.
      if (round == 0 || run.Seconds < best[threads].Seconds) best[threads] = run;
    }
  for (int threads : {1, 2})
    std::printf("  --threads %d: %.0f MB/s; %s\n", threads, bytes / 1e6 / best[threads].Seconds,
                Describe(best[threads]).c_str());
  std::printf("  speed-up: %.2fx\n", best[1].Seconds / best[2].Seconds);
  fs::remove_all(out);
}

// The engine alone, into memory: what the threads gain when no file writing is in the way.
struct TEngineRun {
  double MBPerSecond = 0;
  TRunCost Cost;
};

// Loading the archive comes before the meter starts, so time and page faults cover the extraction
// alone. The lock object is set only for more than one thread, which keeps it out of the
// single-thread figures.
TEngineRun ExtractInMemory(const fs::path& path, int threads) {
  TBSArchive archive;
  archive.LoadFromFile(path.string());
  if (threads > 1) archive.Sync = std::make_shared<TMutexSync>();
  // Atomic because the callback below may add to it from several threads at once.
  std::atomic<std::uint64_t> bytes{0};
  const vesk::bench::TRunMeter meter;
  // The arena limits the work to `threads` threads, and the calling thread counts as one of them.
  tbb::task_arena arena(threads);
  arena.execute([&] {
    archive.IterateFiles(
        [&](TBSArchive& a, const std::string&, TFileRecord record, const TBSFolderTES4*) {
          // One buffer per thread, kept from file to file, so threads do not share one and it need
          // not be constructed again for each file.
          thread_local TExtractBuffer buffer;
          bytes += a.ExtractFileData(record, buffer).size();
          return false;
        });
  });
  const TRunCost cost = meter.Stop();
  return {bytes / 1e6 / cost.Seconds, cost};
}

// Keeps the fastest of three runs; slots start at 0 MB/s, so the first run replaces them without a
// check of the round. The printed peak is that of the whole process so far, so it cannot fall from
// one run to a later one.
void BenchEngineExtract(const fs::path& archive) {
  TEngineRun best[3];
  for (int round = 0; round < 3; ++round)
    for (int threads : {1, 2}) {
      const TEngineRun run = ExtractInMemory(archive, threads);
      if (run.MBPerSecond > best[threads].MBPerSecond) best[threads] = run;
    }
  std::printf("  engine into memory: speed-up %.2fx\n", best[2].MBPerSecond / best[1].MBPerSecond);
  for (int threads : {1, 2})
    std::printf("    %d thread(s): %.0f MB/s; %s\n", threads, best[threads].MBPerSecond,
                Describe(best[threads].Cost).c_str());
}

void BenchList(const fs::path& work) {
  constexpr std::size_t kFiles = 100'000;
  std::vector<std::string> names;
  // Spreads the names over 1000 folders of 100 files each: 1234 becomes
  // "meshes\set234\part1234.nif".
  for (std::size_t i = 0; i < kFiles; ++i)
    names.push_back("meshes\\set" + std::to_string(i % 1000) + "\\part" + std::to_string(i) +
                    ".nif");
  const fs::path path = work / "list.bsa";
  {
    // The block ends this object's life before the tool opens the same file.
    TBSArchive archive;
    archive.SetCompress(true);
    auto list = names;
    archive.CreateArchive(path.string(), baSSE, list);
    const std::vector<std::uint8_t> data(64, 'x');
    for (const auto& name : list) archive.AddFile(name, data);
    archive.Save();
  }
  TRunCost best;
  for (int round = 0; round < 3; ++round) {
    const TRunCost run = RunArchiveTool({"list", path.string()});
    if (round == 0 || run.Seconds < best.Seconds) best = run;
  }
  std::printf("list of %zu compressed files (each size read from its data): %s\n", kFiles,
              Describe(best).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  vesk::bench::HandleOptions(
      argc, argv,
      "vesk_extract_bench [work folder] [corpus MB, default 300]\n"
      "Extracts a generated corpus with vesk-archive on one and two threads, and lists an "
      "archive of 100,000 files.");
  // Binds by position to Work, Root, Files and TotalBytes, so `corpus` is the folder of the files;
  // reordering the struct's members would break this.
  const auto [work, corpus, files, total] =
      vesk::bench::CorpusFromArguments(argc, argv, "vesk-extract-bench");

  struct TKind {
    const char* File;
    TBSArchiveType Type;
    bool Compress;
    const char* Label;
  };
  for (const TKind& kind : {TKind{"lz4.bsa", baSSE, true, "BSA 105, LZ4"},
                            TKind{"zlib.bsa", baFO3, true, "BSA 104, zlib"},
                            TKind{"zlib.ba2", baFO4, true, "BA2 general, zlib"},
                            TKind{"raw.bsa", baFO3, false, "BSA 104, uncompressed"}}) {
    PackCorpus(corpus, files, work / kind.File, kind.Type, kind.Compress);
    BenchExtract(work, work / kind.File, total, kind.Label);
    BenchEngineExtract(work / kind.File);
  }
  BenchList(work);
  return 0;
}
