#pragma once
// Fixtures shared by every test binary: a fresh temporary folder per test and file helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::test {

using Bytes = std::vector<std::uint8_t>;

// 16 random hexadecimal digits, for names no other test run uses.
std::string UniqueName();

// A folder of its own for each test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path Path(std::string_view relative) const { return fDir / relative; }
  const std::filesystem::path& Dir() const { return fDir; }

 private:
  std::filesystem::path fDir;
};

// A relative path written with "/" as this system spells it ("\\" on Windows).
std::string NativePath(std::string_view relative);
// What the system says of a file that is not there.
std::string FileNotFoundReason();

Bytes ReadFileBytes(const std::filesystem::path& path);
// The names (UTF-8) of the entries of a folder, sorted; paths past 260 characters work on Windows.
std::vector<std::string> EntryNames(const std::filesystem::path& folder);
// The temporary files that writers of `target` have beside it now (see platform/TemporaryFile.h).
std::vector<std::filesystem::path> TemporaryFilesFor(const std::filesystem::path& target);
// The one temporary file a writer of `target` has beside it now; throws unless there is one.
std::filesystem::path TemporaryFileFor(const std::filesystem::path& target);
// Creates the parent folders as needed.
void WriteFileBytes(const std::filesystem::path& path, const Bytes& data);
Bytes ToBytes(std::string_view text);
// Deterministic pseudo-random bytes, compressible when `textLike` is set.
Bytes MakeBytes(std::size_t size, std::uint32_t seed, bool textLike = true);

#ifndef _WIN32
// For a child process: no file it writes can grow past `bytes`; a write beyond fails with EFBIG
// ("File too large"), as on a full disk. False when the limit could not be set.
bool LimitFileSize(std::uint64_t bytes);
#endif

std::uint32_t ReadU32(const Bytes& data, std::size_t offset);
std::uint64_t ReadU64(const Bytes& data, std::size_t offset);
std::uint16_t ReadU16(const Bytes& data, std::size_t offset);

#ifndef _WIN32
// Sets an environment variable of the test process for the life of the object.
class TScopedVariable {
 public:
  TScopedVariable(const char* name, const std::string& value);
  ~TScopedVariable();
  TScopedVariable(const TScopedVariable&) = delete;
  TScopedVariable& operator=(const TScopedVariable&) = delete;

 private:
  const char* fName;
  std::optional<std::string> fOld;
};
#endif

}  // namespace vesk::test
