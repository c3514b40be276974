// Peak memory of vesk-archive on a few big files, run after run: packing uncompressed and
// compressed, a set that can never fit a BSA, and extraction. Memory is what this measures; the
// times are printed for orientation only. The files are made in a temporary folder and removed.
//   vesk_bigfiles_bench [work folder] [MB per file, default 100] [files, default 12]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace fs = std::filesystem;
using vesk::bench::TStopwatch;

namespace {

struct TRun {
  int Status = -1;
  double Seconds = 0;
  double PeakMiB = 0;  // of this run alone
};

// Runs vesk-archive with the arguments, output thrown away.
TRun RunArchiveTool(const std::vector<std::string>& arguments) {
  const TStopwatch watch;
  std::fflush(stdout);  // the child must not print what this process has not printed yet
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(VESK_ARCHIVE_EXE)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execv(VESK_ARCHIVE_EXE, argv.data());
    _exit(127);
  }
  TRun run;
  int status = 0;
  rusage usage{};
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
  run.Seconds = watch.Seconds();
  return run;
}

void WriteRandomFile(const fs::path& path, std::uint64_t bytes, std::uint32_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
  std::ofstream out(path, std::ios::binary);
  for (std::uint64_t written = 0; written < bytes;) {
    for (auto& word : block) word = rng();
    const auto take = static_cast<std::streamsize>(
        std::min<std::uint64_t>(bytes - written, block.size() * sizeof(block[0])));
    out.write(reinterpret_cast<const char*>(block.data()), take);
    written += static_cast<std::uint64_t>(take);
  }
}

void Report(const char* what, const TRun& run) {
  std::printf("  %-46s peak RSS %7.1f MiB   (%6.2f s, exit %d)\n", what, run.PeakMiB, run.Seconds,
              run.Status);
}

}  // namespace

int main(int argc, char** argv) {
  vesk::bench::HandleOptions(
      argc, argv,
      "vesk_bigfiles_bench [work folder] [MB per file, default 100] [files, default 12]\n"
      "Peak memory of vesk-archive packing and extracting a few big random files, and refusing "
      "a set of sparse files that cannot fit a BSA.");
  const fs::path work = vesk::bench::WorkFolderArgument(argc, argv, "vesk-bigfiles-bench");
  const std::uint64_t fileBytes = vesk::bench::MegabytesArgument(argc, argv, 100);
  const int count = argc > 3 ? std::stoi(argv[3]) : 12;
  fs::remove_all(work);
  fs::create_directories(work / "random/meshes");
  fs::create_directories(work / "sparse/meshes");
  std::printf("%d random files of %.0f MB in %s\n", count, fileBytes / 1e6, work.c_str());
  for (int i = 0; i < count; ++i)
    WriteRandomFile(work / "random/meshes" / ("f" + std::to_string(i) + ".nif"), fileBytes,
                    static_cast<std::uint32_t>(i));
  for (int i = 0; i < 6; ++i) {  // 4.8 GB that take no room
    const fs::path path = work / "sparse/meshes" / ("f" + std::to_string(i) + ".nif");
    std::ofstream{path};
    fs::resize_file(path, 800'000'000);
  }

  const std::string random = (work / "random").string();
  const std::string bsa = (work / "random.bsa").string();
  const std::string ba2 = (work / "random.ba2").string();
  Report("pack fo3, uncompressed, 2 threads",
         RunArchiveTool({"pack", random, bsa, "--format", "fo3", "--threads", "2"}));
  Report("pack sse --compress, 2 threads", RunArchiveTool({"pack", random, ba2 + ".sse", "--format",
                                                           "sse", "--compress", "--threads", "2"}));
  Report("pack fo4, uncompressed, 2 threads",
         RunArchiveTool({"pack", random, ba2, "--format", "fo4", "--threads", "2"}));
  Report("extract fo3 (uncompressed), 2 threads",
         RunArchiveTool({"extract", bsa, (work / "out").string(), "--threads", "2"}));
  Report("pack fo3 of 6 x 800 MB sparse (cannot fit)",
         RunArchiveTool({"pack", (work / "sparse").string(), (work / "sparse.bsa").string(),
                         "--format", "fo3", "--threads", "2"}));
  fs::remove_all(work);
  return 0;
}
