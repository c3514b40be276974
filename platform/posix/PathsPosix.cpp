#include <sys/stat.h>

#include "platform/Paths.h"

namespace vesk::platform {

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

}  // namespace vesk::platform
