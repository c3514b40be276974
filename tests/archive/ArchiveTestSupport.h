#pragma once
// Independent decoders and archive builders for the engine's tests. Compressed data is checked
// with zlib's and liblz4's own decoders, never with the engine's adapters.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "tests/support/TestSupport.h"

namespace vesk::test {

Bytes ZLibInflate(const Bytes& packed, std::size_t size);
Bytes LZ4FrameDecode(const Bytes& packed, std::size_t size);
std::uint32_t XXH32(const Bytes& data, std::uint32_t seed = 0);

// Little-endian byte building for expected layouts and hand-made archives.
struct ByteWriter {
  Bytes bytes;
  ByteWriter& U8(std::uint8_t v);
  ByteWriter& U32(std::uint32_t v);
  ByteWriter& U64(std::uint64_t v);
  ByteWriter& Text(std::string_view t);
  ByteWriter& Append(const Bytes& b);
};
Bytes LE32(std::uint32_t v);
Bytes Cat(std::initializer_list<Bytes> parts);

struct ArchiveOptions {
  bool Compress = false;
  bool ShareData = false;
};

// Creates, fills and saves an archive of the given files (name -> contents), adding them in
// map order.
void WriteArchive(const std::string& path, TBSArchiveType type,
                  const std::map<std::string, Bytes>& files, ArchiveOptions options = {});

// A general BA2 holding names this engine refuses to store, as another tool's archive may: the
// files are packed under stand-in names of the same lengths, which are then overwritten in the
// name table. The contents must not hold the stand-ins ("a\\x...", "b\\x...").
void WriteArchiveWithForeignNames(const std::string& path,
                                  const std::map<std::string, Bytes>& files);

// While it lives, a write that would make any file of this process longer than `bytes` fails with
// EFBIG ("File too large"), as on a full disk; the signal such a write raises is ignored.
class FileSizeLimit {
 public:
  // Why a test of a full disk skips on Windows, where the constructor throws.
  static constexpr const char* kUnsupported =
      "Windows has no per-process file size limit to stand in for a full disk";
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  std::uint64_t fOldLimit = 0;
  void (*fOldHandler)(int) = nullptr;
};

// Runs `action` and returns the message of the EBSArchiveError it throws ("" when none).
template <typename Action>
std::string ErrorOf(Action&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace vesk::test
