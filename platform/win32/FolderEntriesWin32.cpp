#include <windows.h>

#include <algorithm>

#include "platform/FolderEntries.h"

namespace fs = std::filesystem;

namespace vesk::platform {
namespace {

// A drive path of MAX_PATH characters or more in the form that lifts the limit.
std::wstring SearchPattern(const fs::path& folder) {
  std::wstring path = fs::absolute(folder).lexically_normal().wstring();
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (path.size() + 2 >= MAX_PATH && path.size() >= 2 && path[1] == L':') path = L"\\\\?\\" + path;
  if (path.back() != L'\\') path += L'\\';
  return path + L'*';
}

// The portable conditions where there is one, so messages read as on other systems.
std::error_code ListingError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_DIRECTORY:
      return std::make_error_code(std::errc::not_a_directory);
    default:
      return {static_cast<int>(error), std::system_category()};
  }
}

bool IsLinkEntry(const WIN32_FIND_DATAW& found) {
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

TFolderEntry EntryOf(const fs::path& folder, const WIN32_FIND_DATAW& found) {
  TFolderEntry entry{folder / found.cFileName};
  entry.IsLink = IsLinkEntry(found);
  if (entry.IsLink) {
    std::error_code ignored;
    const fs::file_status target = fs::status(entry.Path, ignored);
    entry.IsFile = fs::is_regular_file(target);
    entry.IsFolder = fs::is_directory(target);
    if (entry.IsFile) entry.Size = fs::file_size(entry.Path, ignored);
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
    if (name != L"." && name != L"..") entries.push_back(EntryOf(folder, found));
  } while (FindNextFileW(search, &found));
  const DWORD last = GetLastError();
  FindClose(search);
  if (last != ERROR_NO_MORE_FILES) error = ListingError(last);
  return entries;
}

}  // namespace vesk::platform
