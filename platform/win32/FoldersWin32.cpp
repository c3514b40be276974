#include <windows.h>

#include "platform/FileOperations.h"
#include "platform/FolderEntries.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/win32/LongPath.h"

namespace fs = std::filesystem;

namespace vesk::platform {

bool CreateFolder(const fs::path& folder, std::error_code& error) {
  error.clear();
  if (CreateDirectoryW(LongPathForm(folder).c_str(), nullptr)) return true;
  const DWORD failure = GetLastError();
  if (failure != ERROR_ALREADY_EXISTS || !FolderExists(folder)) error = Win32Error(failure);
  return false;
}

// From the first missing folder down, as a path's parts are: the drive or share needs no making.
void CreateFolders(const fs::path& folder, std::error_code& error) {
  error.clear();
  const fs::path absolute = fs::absolute(folder, error).lexically_normal();
  if (error) return;
  fs::path current = absolute.root_path();
  for (const fs::path& part : absolute.relative_path()) {
    if (part.empty()) continue;
    current /= part;
    if (!FolderExists(current)) CreateFolder(current, error);
    if (error) return;
  }
}

// Without MOVEFILE_REPLACE_EXISTING, which folders do not take: a name that is held fails.
void MoveFolder(const fs::path& from, const fs::path& to, std::error_code& error) {
  error.clear();
  if (!MoveFileExW(LongPathForm(from).c_str(), LongPathForm(to).c_str(), 0))
    error = LastWin32Error();
}

// Links are removed as the entries they are, so nothing they lead to is touched.
void DeleteFolderTree(const fs::path& folder, std::error_code& error) {
  error.clear();
  const std::wstring path = LongPathForm(folder);
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    error = LastWin32Error();
    if (error == std::errc::no_such_file_or_directory) error.clear();  // nothing to delete
    return;
  }
  if (!FolderExists(folder) || IsLink(folder)) {
    RemoveFile(folder, error);
    return;
  }
  for (const TFolderEntry& entry : ReadFolder(folder, error)) {
    if (entry.IsFolder && !entry.IsLink)
      DeleteFolderTree(entry.Path, error);
    else
      RemoveFile(entry.Path, error);
    if (error) return;
  }
  if (!error && !RemoveDirectoryW(path.c_str())) error = LastWin32Error();
}

}  // namespace vesk::platform
