/*
 * Converts text between UTF-8 and UTF-16 through the Win32 calls and turns system error codes into
 * UTF-8 messages. Each conversion asks the system for the length first, then converts into a
 * string of exactly that size. The two UTF-8 readers share one helper and differ only in the flags
 * they pass, which decide whether malformed input fails or is replaced.
 */
#ifdef _WIN32
#include "platform/win32/WideString.h"

#include <windows.h>

namespace vesk::platform {
namespace {

std::wstring ToWide(std::string_view utf8, DWORD flags, bool& ok) {
  ok = true;
  // The system call rejects a length of zero, so empty text returns early and still counts as
  // valid.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, flags, utf8.data(), size, nullptr, 0);
  if (length <= 0) {
    ok = false;
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, flags, utf8.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

std::optional<std::wstring> TryUtf8ToWide(std::string_view utf8) {
  bool ok = false;
  std::wstring wide = ToWide(utf8, MB_ERR_INVALID_CHARS, ok);
  if (!ok) return std::nullopt;
  return wide;
}

std::wstring Utf8ToWide(std::string_view utf8) {
  bool ok = false;
  return ToWide(utf8, 0, ok);
}

std::string WideToUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string SystemErrorMessage(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // For a code without a message the buffer stays null and the length 0; the text is then empty
  // and the number is reported instead.
  std::wstring text(buffer ? buffer : L"", length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  if (text.empty()) return "System error " + std::to_string(error);
  return WideToUtf8(text);
}

}  // namespace vesk::platform
#endif
