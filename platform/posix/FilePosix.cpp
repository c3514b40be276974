/*
 * Wraps one POSIX file descriptor: the constructor opens it or throws, and the destructor closes
 * it. Read, Write and the receiving side of KernelCopy use and move the descriptor's own position,
 * which Seek sets, while ReadAt and the source side of KernelCopy take explicit offsets and leave
 * it alone. The transfer loops carry on after partial transfers and interrupted calls. Reads
 * report trouble only as a short count, whereas Write and Close keep the error number that
 * ErrorText and Error later hand out.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/File.h"

namespace vesk::platform {
namespace {

// Takes the error number as an argument, so building the message here cannot disturb it as it
// could errno.
[[noreturn]] void ThrowOpenError(const std::filesystem::path& path, TFileMode mode, int error) {
  const char* verb = mode == TFileMode::fmCreate || mode == TFileMode::fmCreateNew
                         ? "Cannot create file"
                         : "Cannot open file";
  throw EFileError(FileErrorText(verb, path.string(), std::strerror(error)),
                   std::error_code(error, std::generic_category()));
}

}  // namespace

TFileHandle::TFileHandle(const std::filesystem::path& path, TFileMode mode) : fPath(path) {
  if (mode == TFileMode::fmCreateNew) {
    // O_EXCL fails on anything at the path, a dangling link too; nothing needs checking after.
    fHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fHandle < 0) ThrowOpenError(path, mode, errno);
    return;
  }
  const int flags =
      mode == TFileMode::fmCreate ? O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC : O_RDONLY | O_CLOEXEC;
  // The create mode also reads back (tables are patched after the data is written).
  fHandle = ::open(path.c_str(), mode == TFileMode::fmCreate ? (flags & ~O_WRONLY) | O_RDWR : flags,
                   0666);
  if (fHandle < 0) ThrowOpenError(path, mode, errno);
  struct stat info {};
  // Opening a folder read-only succeeds on POSIX, so the kind is checked afterwards. The
  // destructor does not run when a constructor throws, so the descriptor is closed by hand.
  if (::fstat(fHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fHandle);
    fHandle = -1;
    ThrowOpenError(path, mode, EISDIR);
  }
}

TFileHandle::~TFileHandle() {
  Close();
}

std::size_t TFileHandle::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fHandle, out + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    // Zero is the end of the file and a negative result a failure; both end the loop, so asking
    // for 10 bytes of a 4-byte file returns 4.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t TFileHandle::ReadAt(void* buffer, std::size_t count, std::int64_t offset) const {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got =
        ::pread(fHandle, out + done, count - done, static_cast<off_t>(offset) + done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool TFileHandle::Write(const void* buffer, std::size_t count) {
  const auto* in = static_cast<const char*>(buffer);
  while (count > 0) {
    const ssize_t put = ::write(fHandle, in, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // errno means nothing when write returns zero, so EIO stands in for it.
      fError = put < 0 ? errno : EIO;
      return false;
    }
    in += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

std::uint64_t TFileHandle::KernelCopy(const TFileHandle& source, std::int64_t offset,
                                      std::uint64_t length) {
#ifdef __linux__
  constexpr std::uint64_t kMaxStep = 1u << 30;
  // The kernel advances this offset itself; the null argument below makes it write at this file's
  // own position and move that, so a buffered copy can resume at offset + done.
  loff_t from = offset;
  std::uint64_t done = 0;
  while (done < length) {
    const ssize_t copied = ::copy_file_range(source.fHandle, &from, fHandle, nullptr,
                                             std::min(length - done, kMaxStep), 0);
    if (copied < 0 && errno == EINTR) continue;
    // Not possible between these files, a failure, or the end of the source: the buffered copy
    // takes over and tells which.
    if (copied <= 0) break;
    done += static_cast<std::uint64_t>(copied);
  }
  return done;
#else
  (void)source;
  (void)offset;
  (void)length;
  return 0;
#endif
}

void TFileHandle::Seek(std::int64_t position) {
  if (::lseek(fHandle, static_cast<off_t>(position), SEEK_SET) < 0)
    throw EFileError(FileErrorText("Cannot seek in file", fPath.string(), std::strerror(errno)));
}

std::int64_t TFileHandle::Size() const {
  struct stat info {};
  if (::fstat(fHandle, &info) != 0) return 0;
  return static_cast<std::int64_t>(info.st_size);
}

bool TFileHandle::Close() {
  if (fHandle < 0) return true;
  const int result = ::close(fHandle);
  // The descriptor is given up even when close reports an error: Linux has released the number by
  // then, and closing it again could hit a file opened since.
  fHandle = -1;
  if (result != 0) fError = errno;
  return result == 0;
}

std::string TFileHandle::ErrorText() const {
  return std::strerror(fError);
}

std::error_code TFileHandle::Error() const {
  return {fError, std::generic_category()};
}

}  // namespace vesk::platform
