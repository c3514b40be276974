#pragma once
// An unbuffered binary file handle with the opening modes the archive engine needs.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace vesk::platform {

class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  EFileError(const std::string& message, std::error_code code)
      : std::runtime_error(message), fCode(code) {}
  // The system's error, when the failure came from the system.
  std::error_code Code() const { return fCode; }

 private:
  std::error_code fCode;
};

// The form every file error takes: '<action> "<file>". <reason>', as in
// 'Cannot write file "<path>". No space left on device'.
std::string FileErrorText(std::string_view action, std::string_view file, std::string_view reason);

enum class TFileMode {
  fmCreate,         // create or replace, held without sharing
  fmCreateNew,      // create a new file, read and write; fails (file_exists) when anything is at
                    // the path, a link too: nothing there is ever opened or followed
  fmOpenRead,       // read-only, others may read but not write
  fmOpenReadShared  // read-only, full sharing (loose files being packed)
};

class TFileHandle {
 public:
  // Throws EFileError 'Cannot create file "<path>". <reason>' or 'Cannot open file ...', with the
  // system's error.
  TFileHandle(const std::filesystem::path& path, TFileMode mode);
  ~TFileHandle();
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  // Reads up to count bytes; returns fewer only at the end of the file.
  std::size_t Read(void* buffer, std::size_t count);
  // Reads up to count bytes at `offset`, whatever the position, so several threads may read at
  // once; returns fewer only at the end of the file. Windows moves the position past the bytes
  // read: a write after it seeks first.
  std::size_t ReadAt(void* buffer, std::size_t count, std::int64_t offset) const;
  // Writes all bytes or returns false; ErrorText() then says why.
  bool Write(const void* buffer, std::size_t count);
  // Writes `length` bytes of `source`, from `offset` on, at this file's position: by the kernel
  // where it can, otherwise through a bounded buffer, so memory stays flat whatever the length.
  // Returns false when writing fails (ErrorText() says why); throws EFileError naming the source
  // when it cannot be read or holds fewer bytes.
  bool CopyFrom(const TFileHandle& source, std::int64_t offset, std::uint64_t length);
  void Seek(std::int64_t position);
  std::int64_t Size() const;
  // Closes now; reports a failure of the final write-back as false.
  bool Close();
  // The system's reason for the last failed Write, CopyFrom or Close, as text and as the error.
  std::string ErrorText() const;
  std::error_code Error() const;
  // Throws EFileError naming this file: it held fewer bytes than it should.
  [[noreturn]] void ThrowEndedEarly() const;

 private:
  // Copies what the kernel can copy without passing the bytes through the program; returns how
  // many bytes it copied (none where the system has no such copy).
  std::uint64_t KernelCopy(const TFileHandle& source, std::int64_t offset, std::uint64_t length);

#ifdef _WIN32
  void* fHandle = nullptr;
  unsigned long fError = 0;  // GetLastError()
#else
  int fHandle = -1;
  int fError = 0;  // errno
#endif
  std::filesystem::path fPath;
};

// A byte buffer reused from file to file: growing it leaves the bytes uninitialised and takes
// half as much again as asked, so a run of ever larger files regrows it only a few times; it
// gives large blocks back so that one huge file does not pin memory.
class TReadBuffer {
 public:
  static constexpr std::size_t kKeepLimit = 64u << 20;
  TReadBuffer() = default;
  // A buffer moved from is empty, and grows again when used.
  TReadBuffer(TReadBuffer&& other) noexcept
      : fData(std::move(other.fData)), fCapacity(std::exchange(other.fCapacity, 0)) {}
  TReadBuffer& operator=(TReadBuffer&& other) noexcept {
    fData = std::move(other.fData);
    fCapacity = std::exchange(other.fCapacity, 0);
    return *this;
  }
  std::span<std::uint8_t> Resize(std::size_t size);
  std::size_t Capacity() const { return fCapacity; }
  void Trim();

 private:
  std::unique_ptr<std::uint8_t[]> fData;
  std::size_t fCapacity = 0;
};

// Reads a whole file into memory (opened with full sharing).
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);
// The same into a reused buffer; the span is valid until the buffer is used again.
std::span<const std::uint8_t> ReadWholeFile(const std::filesystem::path& path, TReadBuffer& buffer);
// The same for a file opened already: `size` bytes from its start (fewer when it is shorter).
std::span<const std::uint8_t> ReadWholeFile(const TFileHandle& file, std::size_t size,
                                            TReadBuffer& buffer);

// The size of the buffer that copies and digests of files on disk go through.
inline constexpr std::size_t kCopyChunkSize = 1u << 20;

// Reads `length` bytes of `file` from `offset` on, chunk after chunk through a buffer of the
// calling thread's own, so memory stays flat whatever the length, and hands each chunk to
// `consume`; a false from it stops the reading, and the result is false. Throws EFileError naming
// the file when it cannot be read or holds fewer bytes.
bool ReadInChunks(const TFileHandle& file, std::int64_t offset, std::uint64_t length,
                  const std::function<bool(std::span<const std::uint8_t>)>& consume);

}  // namespace vesk::platform
