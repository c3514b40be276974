/*
 * Gives each test a temporary folder and the helpers to fill, list and read it. SetUp creates the
 * folder under a partly random name and TearDown removes it, so paths from Path are valid only
 * between the two. The writing and listing helpers throw on failure, while ReadFileBytes returns
 * no bytes for a file it cannot open. The process-wide helpers at the end exist only outside
 * Windows.
 */
#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/WideString.h"
#else
#include <sys/resource.h>

#include <csignal>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/FolderEntries.h"
#include "platform/Paths.h"
#include "platform/TemporaryFile.h"

namespace vesk::test {

std::string UniqueName() {
  std::random_device random;
  char unique[24];
  // Two 32-bit numbers padded to eight digits each give 16 characters, which fit the buffer with
  // their NUL.
  std::snprintf(unique, sizeof unique, "%08x%08x", static_cast<unsigned>(random()),
                static_cast<unsigned>(random()));
  return unique;
}

void TempDirTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // Names of parameterized tests contain slashes, which would otherwise turn into nested folders.
  for (char& c : name)
    if (c == '/') c = '_';
  // A random part keeps test runs of other build trees, and other processes, out of this folder.
  fDir = std::filesystem::temp_directory_path() / ("vesk-test-" + UniqueName() + "-" + name);
  std::filesystem::remove_all(fDir);
  std::filesystem::create_directories(fDir);
}

void TempDirTest::TearDown() {
  std::error_code ignored;
  // The error_code form does not throw for a file that cannot be removed, so cleaning up does not
  // fail a test that passed.
  std::filesystem::remove_all(fDir, ignored);
}

std::string NativePath(std::string_view relative) {
  std::string path(relative);
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return path;
}

std::string FileNotFoundReason() {
#ifdef _WIN32
  return platform::SystemErrorMessage(ERROR_FILE_NOT_FOUND);
#else
  return std::strerror(ENOENT);
#endif
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  // A missing file and an empty one both give an empty result; a test that must tell them apart
  // has to check for the file itself.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> EntryNames(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::string> names;
  for (const platform::TFolderEntry& entry : platform::ReadFolder(folder, error))
    names.push_back(platform::FromFsPath(entry.Path.filename()));
  // Checked after the loop, so a listing that failed throws instead of passing for a short or
  // empty folder.
  if (error) throw std::runtime_error("Cannot list the test folder " + folder.string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::filesystem::path> TemporaryFilesFor(const std::filesystem::path& target) {
  std::error_code error;
  std::vector<std::filesystem::path> temporaries;
  // Unlike in EntryNames, an error is not raised here; the result is built from whatever
  // ReadFolder returned.
  for (const platform::TFolderEntry& entry : platform::ReadFolder(target.parent_path(), error))
    if (platform::IsTemporaryNameFor(entry.Path, target)) temporaries.push_back(entry.Path);
  return temporaries;
}

std::filesystem::path TemporaryFileFor(const std::filesystem::path& target) {
  const std::vector<std::filesystem::path> temporaries = TemporaryFilesFor(target);
  // Both none and several are errors, and the message gives the number found.
  if (temporaries.size() != 1)
    throw std::runtime_error(std::to_string(temporaries.size()) + " temporary files beside " +
                             target.string());
  return temporaries.front();
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& data) {
  // A bare file name has no parent, and there is then no folder to create.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Closing flushes the buffer, so a write that fails only at that point is still caught by the
  // check below.
  out.close();
  // A fixture that silently kept the old contents would test something else.
  if (!out) throw std::runtime_error("Cannot write the test file " + path.string());
}

Bytes ToBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

Bytes MakeBytes(std::size_t size, std::uint32_t seed, bool textLike) {
  // The standard fixes the sequence of mt19937, so equal arguments give equal bytes on every
  // platform. The modulo below keeps that property, which the standard distributions do not
  // promise.
  std::mt19937 rng(seed);
  Bytes out(size);
  static constexpr std::string_view kWords[] = {"mesh ", "texture ", "bucket ", "sword ",
                                                "\r\n",  "0.5 ",     "iron ",   "skyrim "};
  std::size_t i = 0;
  while (i < size) {
    if (textLike) {
      // The last word is cut at the requested size: with 7 bytes left, `texture ` loses its space.
      for (char c : kWords[rng() % std::size(kWords)])
        if (i < size) out[i++] = static_cast<std::uint8_t>(c);
    } else {
      out[i++] = static_cast<std::uint8_t>(rng());
    }
  }
  return out;
}

std::uint16_t ReadU16(const Bytes& data, std::size_t offset) {
  // Low byte first: 34 12 reads as 0x1234. An offset too near the end throws out_of_range through
  // at().
  return static_cast<std::uint16_t>(data.at(offset) | data.at(offset + 1) << 8);
}
std::uint32_t ReadU32(const Bytes& data, std::size_t offset) {
  // Widened before the shift, since a 16-bit value would be promoted to a signed int and 0x8000 or
  // more would reach its sign bit.
  return ReadU16(data, offset) | static_cast<std::uint32_t>(ReadU16(data, offset + 2)) << 16;
}
std::uint64_t ReadU64(const Bytes& data, std::size_t offset) {
  // Without the cast this would shift a 32-bit value by 32, which is undefined.
  return ReadU32(data, offset) | static_cast<std::uint64_t>(ReadU32(data, offset + 4)) << 32;
}

#ifndef _WIN32
bool LimitFileSize(std::uint64_t bytes) {
  // The soft and the hard limit are both set, so a process without privileges cannot raise it
  // again. RunShell calls this between fork and exec.
  const rlimit limit{bytes, bytes};
  // An ignored signal stays ignored across exec: the write then fails instead of killing.
  signal(SIGXFSZ, SIG_IGN);
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Keeps the pointer to the name, not a copy, so the name must outlive the object; a literal does.
// The old value is copied before setenv can overwrite it.
TScopedVariable::TScopedVariable(const char* name, const std::string& value) : fName(name) {
  if (const char* old = std::getenv(name)) fOld = old;
  ::setenv(name, value.c_str(), 1);
}

TScopedVariable::~TScopedVariable() {
  // An empty fOld means the variable was not set, which differs from being set to an empty text,
  // so it is removed again. Objects for the same name must end in reverse order to restore the
  // first value.
  if (fOld)
    ::setenv(fName, fOld->c_str(), 1);
  else
    ::unsetenv(fName);
}
#endif

}  // namespace vesk::test
