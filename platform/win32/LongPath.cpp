#ifdef _WIN32
#include "platform/win32/LongPath.h"

#include <windows.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace vesk::platform {
namespace {

// CreateDirectoryW stops 12 characters short of MAX_PATH: a name of 8.3 must still fit below it.
constexpr std::size_t kShortPathLimit = MAX_PATH - 12;

bool HasLongPrefix(const std::wstring& path) {
  return path.starts_with(L"\\\\?\\");
}

}  // namespace

std::wstring LongPathForm(const fs::path& path) {
  if (HasLongPrefix(path.native())) return path.native();
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return path.native();
  std::wstring text = absolute.lexically_normal().native();
  std::replace(text.begin(), text.end(), L'/', L'\\');
  if (text.size() < kShortPathLimit) return path.native();
  // The prefix turns off the system's own clean-up of the path, trailing separators included.
  while (text.size() > 3 && text.back() == L'\\') text.pop_back();
  if (text.starts_with(L"\\\\.\\")) return path.native();  // a device
  if (text.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + text.substr(2);
  if (text.size() >= 2 && text[1] == L':') return L"\\\\?\\" + text;
  return path.native();
}

std::error_code Win32Error(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_DIRECTORY:
      return std::make_error_code(std::errc::not_a_directory);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    default:
      return {static_cast<int>(error), std::system_category()};
  }
}

std::error_code LastWin32Error() {
  return Win32Error(GetLastError());
}

}  // namespace vesk::platform
#endif
