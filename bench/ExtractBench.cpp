// Figures for the read side, through the vesk-archive program as a user runs it: extracting
// archives of each codec with one and with two threads (time, page faults and peak memory of the
// one-thread run), and listing an archive of 100,000 files.
//   vesk_extract_bench [work folder] [corpus MB]
#include <sys/resource.h>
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
using vesk::bench::TStopwatch;

namespace {

struct TRunFigures {
  double Seconds = 0;
  long PageFaults = 0;  // minor and major, of this run alone
  double PeakMiB = 0;   // of the largest run so far (the system keeps no figure per run)
};

TRunFigures RunCommand(const std::string& arguments) {
  const std::string command = std::string("'") + VESK_ARCHIVE_EXE + "' " + arguments;
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  TStopwatch watch;
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  TRunFigures figures{watch.Seconds()};
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  figures.PageFaults = (after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt);
  figures.PeakMiB = static_cast<double>(after.ru_maxrss) / 1024.0;
  return figures;
}

double TimeCommand(const std::string& arguments) {
  return RunCommand(arguments).Seconds;
}

std::string ArchiveName(std::string relative) {
  for (char& c : relative)
    if (c == '/') c = '\\';
  return relative;
}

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

void BenchExtract(const fs::path& work, const fs::path& archive, std::uintmax_t bytes,
                  const char* label) {
  const fs::path out = work / "out";
  std::printf("extract %s (%.0f MB of files, archive %.0f MB):\n", label, bytes / 1e6,
              fs::file_size(archive) / 1e6);
  double best[3] = {0, 0, 0};
  long faults = 0;
  double peak = 0;
  for (int round = 0; round < 2; ++round)
    for (int threads : {1, 2}) {
      fs::remove_all(out);
      const TRunFigures run = RunCommand("extract '" + archive.string() + "' '" + out.string() +
                                         "' --threads " + std::to_string(threads));
      if (best[threads] == 0 || run.Seconds < best[threads]) best[threads] = run.Seconds;
      if (threads == 1) faults = run.PageFaults;
      peak = run.PeakMiB;
    }
  for (int threads : {1, 2})
    std::printf("  --threads %d: %.2f s, %.0f MB/s\n", threads, best[threads],
                bytes / 1e6 / best[threads]);
  std::printf("  speed-up: %.2fx\n", best[1] / best[2]);
  std::printf("  page faults (1 thread): %ld; peak memory of the largest run so far: %.0f MiB\n",
              faults, peak);
  fs::remove_all(out);
}

// The engine alone, into memory: what the threads gain when no file writing is in the way.
double ExtractInMemory(const fs::path& path, int threads) {
  TBSArchive archive;
  archive.LoadFromFile(path.string());
  if (threads > 1) archive.Sync = std::make_shared<TMutexSync>();
  std::atomic<std::uint64_t> bytes{0};
  TStopwatch watch;
  tbb::task_arena arena(threads);
  arena.execute([&] {
    archive.IterateFiles(
        [&](TBSArchive& a, const std::string&, TFileRecord record, const TBSFolderTES4*) {
          thread_local TExtractBuffer buffer;
          bytes += a.ExtractFileData(record, buffer).size();
          return false;
        });
  });
  return bytes / 1e6 / watch.Seconds();
}

void BenchEngineExtract(const fs::path& archive) {
  double best[3] = {0, 0, 0};
  for (int round = 0; round < 3; ++round)
    for (int threads : {1, 2})
      best[threads] = std::max(best[threads], ExtractInMemory(archive, threads));
  std::printf("  engine into memory: 1 thread %.0f MB/s, 2 threads %.0f MB/s, speed-up %.2fx\n",
              best[1], best[2], best[2] / best[1]);
}

void BenchList(const fs::path& work) {
  constexpr std::size_t kFiles = 100'000;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kFiles; ++i)
    names.push_back("meshes\\set" + std::to_string(i % 1000) + "\\part" + std::to_string(i) +
                    ".nif");
  const fs::path path = work / "list.bsa";
  {
    TBSArchive archive;
    archive.SetCompress(true);
    auto list = names;
    archive.CreateArchive(path.string(), baSSE, list);
    const std::vector<std::uint8_t> data(64, 'x');
    for (const auto& name : list) archive.AddFile(name, data);
    archive.Save();
  }
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    const double seconds = TimeCommand("list '" + path.string() + "' >/dev/null");
    if (best == 0 || seconds < best) best = seconds;
  }
  std::printf("list of %zu compressed files (each size read from its data): %.3f s\n", kFiles,
              best);
}

}  // namespace

int main(int argc, char** argv) {
  vesk::bench::HandleOptions(
      argc, argv,
      "vesk_extract_bench [work folder] [corpus MB, default 300]\n"
      "Extracts a generated corpus with vesk-archive on one and two threads, and lists an "
      "archive of 100,000 files.");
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
