#ifdef _WIN32
#include <windows.h>

#include <cctype>

#include "platform/Paths.h"
#include "platform/win32/LongPath.h"

namespace vesk::platform {

bool IsPathSeparator(char c) {
  return c == '\\' || c == '/' || c == ':';
}

// "\x", "/x", "\\?\x" and "C:..." all name a place without help from the part before them.
bool IsRootedPath(std::string_view path) {
  if (path.empty()) return false;
  if (path.front() == '\\' || path.front() == '/') return true;
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Control characters and the characters the shell reserves for quoting and redirection.
std::optional<char> FindInvalidPathChar(std::string_view path) {
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20) return c;
    if (c == '"' || c == '<' || c == '>' || c == '|') return c;
  }
  return std::nullopt;
}

// Symbolic links and junctions; other reparse points (cloud placeholders, dedup) are files.
bool IsLink(const std::filesystem::path& path) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(LongPathForm(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(LongPathForm(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The file system already ignores case.
std::string MatchPathCase(std::string_view path) {
  return std::string(path);
}

}  // namespace vesk::platform
#endif
