/*
 * Lists the direct entries of a folder with one Win32 search, building each entry from the search
 * data. Links are the exception: their kind and size come from separate queries that follow them
 * to the target. An error may arrive together with the entries found before it.
 */
#include <windows.h>

#include <algorithm>

#include "platform/FileOperations.h"
#include "platform/FolderEntries.h"
#include "platform/win32/LongPath.h"

namespace fs = std::filesystem;

namespace vesk::platform {
namespace {

// Every entry of the folder, in the form that lifts the MAX_PATH limit where the path needs it.
std::wstring SearchPattern(const fs::path& folder) {
  std::wstring path = LongPathForm(folder);
  // The long-path form takes no forward slashes. "C:/Games" ends up as "C:\Games\*", and an empty
  // path searches the current folder.
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (path.empty()) path = L".";
  if (path.back() != L'\\') path += L'\\';
  return path + L'*';
}

// A folder that cannot be read for its permissions says so, as on other systems.
std::error_code ListingError(DWORD error) {
  if (error == ERROR_ACCESS_DENIED) return std::make_error_code(std::errc::permission_denied);
  return Win32Error(error);
}

bool IsLinkEntry(const WIN32_FIND_DATAW& found) {
  // dwReserved0 holds the reparse tag only when the attribute is set, so the attribute is tested
  // first. Reparse points with other tags count as ordinary files or folders.
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

TFolderEntry EntryOf(const fs::path& folder, const WIN32_FIND_DATAW& found) {
  TFolderEntry entry{folder / found.cFileName};
  entry.IsLink = IsLinkEntry(found);
  if (entry.IsLink) {
    // A link with a missing target is neither file nor folder, but is still listed.
    const TPathKind target = PathKind(entry.Path);
    entry.IsFile = target == TPathKind::pkFile;
    entry.IsFolder = target == TPathKind::pkFolder;
    std::error_code ignored;
    // If the target vanishes in between, Size becomes FileSize's failure value, the largest
    // uintmax_t.
    if (entry.IsFile) entry.Size = FileSize(entry.Path, ignored);
    return entry;
  }
  entry.IsFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.IsFile = !entry.IsFolder;
  entry.Size = (std::uintmax_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
  return entry;
}

}  // namespace

std::vector<TFolderEntry> ReadFolder(const fs::path& folder, std::error_code& error) {
  error.clear();
  std::vector<TFolderEntry> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(SearchPattern(folder).c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    error = ListingError(GetLastError());
    return entries;
  }
  do {
    const std::wstring_view name = found.cFileName;
    // Skipping these two keeps a recursive caller from entering the same folder again or climbing
    // to its parent.
    if (name != L"." && name != L"..") entries.push_back(EntryOf(folder, found));
  } while (FindNextFileW(search, &found));
  // Read before FindClose, which could replace it. ERROR_NO_MORE_FILES is the normal end; anything
  // else means the list is incomplete.
  const DWORD last = GetLastError();
  FindClose(search);
  if (last != ERROR_NO_MORE_FILES) error = ListingError(last);
  return entries;
}

}  // namespace vesk::platform
