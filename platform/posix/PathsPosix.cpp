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

}  // namespace vesk::platform
