/*
 * Answers questions about single paths and changes them through Win32 calls, each path first put
 * through LongPathForm. Kind, size and permissions share one helper that opens the target and
 * reads its information, so they describe what a link leads to, while removal works on the link
 * itself. Failures come back in an error code, which success clears; the kind and permission
 * queries drop it and answer with "none" or nothing.
 */
#include <windows.h>

#include "platform/FileOperations.h"
#include "platform/win32/LongPath.h"

namespace fs = std::filesystem;

namespace vesk::platform {
namespace {

// What the path leads to, links and junctions followed; folders open too.
bool InformationOf(const fs::path& path, BY_HANDLE_FILE_INFORMATION& info, std::error_code& error) {
  const HANDLE handle = CreateFileW(LongPathForm(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A link whose target is gone fails here, so callers treat it like a missing path.
  if (handle == INVALID_HANDLE_VALUE) {
    error = LastWin32Error();
    return false;
  }
  const bool read = GetFileInformationByHandle(handle, &info) != 0;
  // Taken before CloseHandle, which may change the last error.
  error = read ? std::error_code() : LastWin32Error();
  CloseHandle(handle);
  return read;
}

bool IsFolder(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The result of a call that sets GetLastError() on failure.
void Check(bool succeeded, std::error_code& error) {
  error = succeeded ? std::error_code() : LastWin32Error();
}

}  // namespace

TPathKind PathKind(const fs::path& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  std::error_code error;
  // Any failure counts as none, a refused open as well as a missing path.
  if (!InformationOf(path, info, error)) return TPathKind::pkNone;
  return IsFolder(info) ? TPathKind::pkFolder : TPathKind::pkFile;
}

std::uintmax_t FileSize(const fs::path& file, std::error_code& error) {
  BY_HANDLE_FILE_INFORMATION info{};
  // The largest uintmax_t marks a failure, since 0 is the valid size of an empty file.
  if (!InformationOf(file, info, error)) return static_cast<std::uintmax_t>(-1);
  if (IsFolder(info)) {
    error = std::make_error_code(std::errc::is_a_directory);
    return static_cast<std::uintmax_t>(-1);
  }
  return (std::uintmax_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

std::optional<fs::perms> FilePermissions(const fs::path& file) {
  BY_HANDLE_FILE_INFORMATION info{};
  std::error_code error;
  if (!InformationOf(file, info, error) || IsFolder(info)) return std::nullopt;
  // Windows keeps a single read-only flag here, so the answer is either read for everyone or
  // everything; access lists are not consulted.
  const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  return readOnly ? fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
                  : fs::perms::all;
}

void SetFilePermissions(const fs::path& file, fs::perms permissions, std::error_code& error) {
  const std::wstring path = LongPathForm(file);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = LastWin32Error();
    return;
  }
  // Only the owner's write bit counts; group and other bits have no effect.
  const bool writable = (permissions & fs::perms::owner_write) != fs::perms::none;
  const DWORD wanted =
      writable ? attributes & ~DWORD{FILE_ATTRIBUTE_READONLY} : attributes | FILE_ATTRIBUTE_READONLY;
  // Nothing is written when the flag already fits. Otherwise the other attributes, such as hidden,
  // are carried over unchanged.
  Check(wanted == attributes || SetFileAttributesW(path.c_str(), wanted), error);
}

// The system's own final path of the file: links and junctions resolved, in the long-path form.
fs::path CanonicalPath(const fs::path& path, std::error_code& error) {
  const HANDLE handle = CreateFileW(LongPathForm(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = LastWin32Error();
    return {};
  }
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = 0;
  for (;;) {
    // A path of 300 characters first returns 301, which counts the terminator, and the buffer
    // grows to that; the second call returns 300, without it, and ends the loop. A failure returns
    // 0 and ends it too.
    length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                       FILE_NAME_NORMALIZED);
    if (length < final.size()) break;
    final.resize(length);  // too small: length is the size needed
  }
  // Must come before CloseHandle so the last error is still that of the path query. On failure the
  // path is then cut to empty.
  error = length == 0 ? LastWin32Error() : std::error_code();
  CloseHandle(handle);
  final.resize(length);
  return final;
}

// A link to a folder (a directory symbolic link or a junction) is itself a folder entry.
bool RemoveFile(const fs::path& file, std::error_code& error) {
  const std::wstring path = LongPathForm(file);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = LastWin32Error();
    // A file that is already gone is no error, yet the result is false because nothing was
    // removed.
    if (error == std::errc::no_such_file_or_directory) error.clear();
    return false;
  }
  // Only links go to RemoveDirectoryW, which removes the link and leaves its target. A real folder
  // goes to DeleteFileW, which refuses it.
  const bool folderLink = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                          (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  Check(folderLink ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str()), error);
  return !error;
}

void MoveFileOver(const fs::path& from, const fs::path& to, std::error_code& error) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
  Check(MoveFileExW(LongPathForm(from).c_str(), LongPathForm(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING),
        error);
}

void CopyFileOver(const fs::path& from, const fs::path& to, std::error_code& error) {
  // FALSE lets the copy replace an existing file.
  Check(CopyFileW(LongPathForm(from).c_str(), LongPathForm(to).c_str(), FALSE), error);
}

}  // namespace vesk::platform
