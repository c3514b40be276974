/*
 * Checks and joins UTF-8 paths and converts them to and from std::filesystem::path. Both
 * conversions go through char8_t, because on Windows a plain char string would be taken as text in
 * the system's code page.
 */
#include "platform/Paths.h"

#include <cstdio>

#include "platform/FileOperations.h"

namespace vesk::platform {
namespace {

std::string Printable(char c) {
  // The cast keeps bytes of 0x80 and up, as in multi-byte UTF-8 characters, from counting as
  // negative and being escaped.
  if (static_cast<unsigned char>(c) >= 0x20) return std::string(1, c);
  char escaped[8];
  // A newline comes out as \x0A.
  std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
  return escaped;
}

// Control characters would garble the message (or cut it short at a NUL), so they are escaped.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) out += Printable(c);
  return out;
}

}  // namespace

void CheckPathChars(std::string_view path) {
  if (const auto bad = FindInvalidPathChar(path))
    throw EPathError("Path holds a character that is not allowed (" + Printable(*bad) +
                     "): " + Printable(path));
}

std::string JoinPath(std::string_view a, std::string_view b) {
  // Both parts are checked first, so a bad `a` throws even when a rooted `b` would discard it.
  CheckPathChars(a);
  CheckPathChars(b);
  if (a.empty() || IsRootedPath(b)) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  // On POSIX "data" and "data/" joined with "x" both give "data/x".
  if (!IsPathSeparator(a.back())) out += kPathSeparator;
  return out.append(b);
}

bool FileExists(std::string_view path) {
  return !path.empty() && PathKind(ToFsPath(path)) == TPathKind::pkFile;
}

bool FolderExists(const std::filesystem::path& path) {
  return PathKind(path) == TPathKind::pkFolder;
}

std::filesystem::path ToFsPath(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string FromFsPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vesk::platform
