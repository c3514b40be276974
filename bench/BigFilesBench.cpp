// Peak memory and page faults of vesk-archive on a few big files, run after run: packing
// uncompressed and compressed, a set that can never fit a BSA, and extraction. Memory is what this
// measures; the times are printed for orientation only. The files are made in a temporary folder
// and removed.
//   vesk_bigfiles_bench [work folder] [MB per file, default 100] [files, default 12]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace fs = std::filesystem;
using vesk::bench::TRunCost;

namespace {

// Runs vesk-archive with the arguments, output thrown away.
TRunCost RunArchiveTool(const std::vector<std::string>& arguments) {
  return vesk::bench::RunProgram(VESK_ARCHIVE_EXE, arguments);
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

void Report(const char* what, const TRunCost& run) {
  std::printf(
      "  %-44s peak %7.1f MiB, %7ld minor + %ld major faults (%6.2f s, sys %.2f, exit %d)\n", what,
      run.PeakMiB, run.MinorFaults, run.MajorFaults, run.Seconds, run.SysSeconds, run.ExitStatus);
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
