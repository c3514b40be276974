/*
 * Implements an owning file handle on Win32. The mode picks access, sharing and disposition, and
 * the constructor either opens the file or throws. Reads and writes then loop in chunks until the
 * count is met or a call makes no progress. Failed writes and closes leave their code in fError,
 * which the two error getters turn into text or an error code, while a failed seek throws.
 */
#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "platform/File.h"
#include "platform/win32/LongPath.h"
#include "platform/win32/WideString.h"

namespace vesk::platform {
namespace {

// The arguments of CreateFileW that depend on the mode; Flags keeps its default unless a mode
// names its own.
struct TOpenMode {
  DWORD Access;
  DWORD Share;
  DWORD Disposition;
  DWORD Flags = FILE_ATTRIBUTE_NORMAL;
};

TOpenMode OpenModeOf(TFileMode mode) {
  switch (mode) {
    // An existing file is emptied, and with sharing 0 nobody else can open it until the handle
    // closes.
    case TFileMode::fmCreate:
      // The create mode also reads back: tables are patched after the data is written.
      return {GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS};
    case TFileMode::fmCreateNew:
      // CREATE_NEW fails on anything at the path, a reparse point too, which is never followed.
      // Shared for deletion only: an interruption removes the file while it is being written.
      return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW,
              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT};
    case TFileMode::fmOpenRead:
      // Others may read at the same time, but the open fails while someone holds the file for
      // writing.
      return {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING};
    case TFileMode::fmOpenReadShared:
      break;
  }
  // Shared reading accepts a file that others are still writing, renaming or deleting, so its size
  // and contents can change between calls.
  return {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING};
}

std::string PathText(const std::filesystem::path& path) {
  return WideToUtf8(path.native());
}

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

TFileHandle::TFileHandle(const std::filesystem::path& path, TFileMode mode) : fPath(path) {
  const TOpenMode open = OpenModeOf(mode);
  HANDLE handle = CreateFileW(LongPathForm(path).c_str(), open.Access, open.Share, nullptr, open.Disposition,
                              open.Flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Saved at once, because building the message makes further calls that could replace the last
    // error.
    const DWORD error = GetLastError();
    const char* verb = mode == TFileMode::fmCreate || mode == TFileMode::fmCreateNew
                           ? "Cannot create file"
                           : "Cannot open file";
    throw EFileError(FileErrorText(verb, PathText(path), SystemErrorMessage(error)),
                     Win32Error(error));
  }
  fHandle = handle;
}

TFileHandle::~TFileHandle() {
  // A failure to close goes unnoticed here; callers who need to know call Close first and test its
  // result.
  Close();
}

std::size_t TFileHandle::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    // End of file and a read error both stop the loop, so a count below the one asked for is the
    // only sign of either.
    if (!ReadFile(fHandle, out + done, chunk, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

std::size_t TFileHandle::ReadAt(void* buffer, std::size_t count, std::int64_t offset) const {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    OVERLAPPED at{};
    // The offset is passed in two 32-bit halves: position 4294967312 gives OffsetHigh 1 and Offset
    // 16. Adding done moves each further chunk along.
    const auto position = static_cast<std::uint64_t>(offset) + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    const auto chunk = static_cast<DWORD>(std::min(count - done, kMaxChunk));
    if (!ReadFile(fHandle, out + done, chunk, &got, &at) || got == 0) break;
    done += got;
  }
  return done;
}

bool TFileHandle::Write(const void* buffer, std::size_t count) {
  const auto* in = static_cast<const char*>(buffer);
  while (count > 0) {
    DWORD put = 0;
    const auto chunk = static_cast<DWORD>(std::min(count, kMaxChunk));
    // Zero bytes written counts as failure, otherwise the loop would never end. Earlier chunks
    // stay in the file.
    if (!WriteFile(fHandle, in, chunk, &put, nullptr) || put == 0) {
      fError = GetLastError();
      return false;
    }
    in += put;
    count -= put;
  }
  return true;
}

void TFileHandle::Seek(std::int64_t position) {
  LARGE_INTEGER distance;
  distance.QuadPart = position;
  if (!SetFilePointerEx(fHandle, distance, nullptr, FILE_BEGIN))
    throw EFileError(
        FileErrorText("Cannot seek in file", PathText(fPath), SystemErrorMessage(GetLastError())));
}

std::int64_t TFileHandle::Size() const {
  LARGE_INTEGER size;
  // A failed query looks like an empty file.
  if (!GetFileSizeEx(fHandle, &size)) return 0;
  return size.QuadPart;
}

bool TFileHandle::Close() {
  if (fHandle == nullptr) return true;
  const BOOL closed = CloseHandle(fHandle);
  // Cleared even when closing failed, so the destructor or a second Close does not close the same
  // handle value again.
  fHandle = nullptr;
  if (!closed) fError = GetLastError();
  return closed != FALSE;
}

std::string TFileHandle::ErrorText() const {
  return SystemErrorMessage(fError);
}

std::error_code TFileHandle::Error() const {
  return Win32Error(fError);
}

// Windows has no copy between two open handles; the buffered copy does it all.
std::uint64_t TFileHandle::KernelCopy(const TFileHandle&, std::int64_t, std::uint64_t) {
  return 0;
}

}  // namespace vesk::platform
#endif
