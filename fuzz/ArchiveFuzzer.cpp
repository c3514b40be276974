// Feeds arbitrary bytes to the archive reader: load, iterate, and extract every file into
// memory. Any failure must be an exception; crashes, leaks and hangs are findings.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/BSArchive.h"

namespace {

// One file per fuzzing process, rewritten for every input.
const std::string& InputPath() {
  static const std::string path = [] {
    const std::filesystem::path shm = "/dev/shm";
    const auto dir =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    return (dir / ("vesk-fuzz-" + std::to_string(::getpid()) + ".bin")).string();
  }();
  return path;
}

// A texture whose chunks share one stored copy may claim up to 4 GiB from a small file: such
// files are sized but not extracted, to stay inside the fuzzer's memory limit.
constexpr std::uint64_t kMaxExtracted = 256u << 20;

void ReadEverything(const std::string& path) {
  vesk::TBSArchive archive;
  archive.LoadFromFile(path);
  vesk::TExtractBuffer buffer;
  archive.IterateFiles([&](vesk::TBSArchive& a, const std::string& name, vesk::TFileRecord record,
                           const vesk::TBSFolderTES4*) {
    try {
      const std::uint64_t size = a.ExtractedFileSize(record);
      if (size > kMaxExtracted) return false;
      const auto data = a.ExtractFileData(record);
      if (data.size() != size) std::terminate();  // list and extract must agree
      const auto reused = a.ExtractFileData(record, buffer);
      if (!std::equal(data.begin(), data.end(), reused.begin(), reused.end()))
        std::terminate();  // both ways of extracting give the same bytes
      (void)a.FileExists(name);
    } catch (const std::exception&) {
      // a damaged file; the others are still read
    }
    return false;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    ReadEverything(InputPath());
  } catch (const std::exception&) {
  }
  return 0;
}
