#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace vesk::platform {
namespace {

bool Exists(const std::string& path) {
  std::error_code ignored;
  return fs::symlink_status(ToFsPath(path), ignored).type() != fs::file_type::not_found;
}

// The entry of `folder` equal to `name` ignoring case; of several, the first in byte order, so the
// answer does not depend on the order the folder lists them in.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view name) {
  std::optional<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(ToFsPath(folder.empty() ? "/" : folder), error)) {
    const std::string entryName = FromFsPath(entry.path().filename());
    if (EqualIgnoringAsciiCase(entryName, name) && (!found || entryName < *found))
      found = entryName;
  }
  return found;
}

}  // namespace

bool IsPathSeparator(char c) {
  return c == '/';
}

bool IsRootedPath(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

// The kernel refuses only NUL in a path; every other byte is a valid name character.
std::optional<char> FindInvalidPathChar(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return '\0';
  return std::nullopt;
}

bool IsLink(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Works on the text, so separators and everything else the caller wrote stay as they were.
std::string MatchPathCase(std::string_view path) {
  if (!IsRootedPath(path)) return std::string(path);
  std::string matched;
  std::size_t pos = 0;
  while (pos < path.size()) {
    const std::size_t end = std::min(path.find('/', pos), path.size());
    const std::string_view name = path.substr(pos, end - pos);
    const std::string folder = matched;
    matched.append(name);
    if (!name.empty() && name != "." && name != ".." && !Exists(matched)) {
      const auto found = FindIgnoringCase(folder, name);
      if (!found) return matched.append(path.substr(end));
      matched = folder + *found;
    }
    if (end < path.size()) matched += '/';
    pos = end + 1;
  }
  return matched;
}

}  // namespace vesk::platform
