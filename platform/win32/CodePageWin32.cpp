// The ANSI code page of the system, as the games themselves use it for names and INI files.
#ifdef _WIN32
#include <windows.h>

#include "platform/CodePage.h"
#include "platform/win32/WideString.h"

namespace vesk::platform {

std::optional<std::string> TryToAnsi(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  const auto wide = TryUtf8ToWide(utf8);
  if (!wide) return std::nullopt;
  // A system whose ANSI code page is UTF-8 represents every character; the no-best-fit flag and
  // the default-character report are not allowed for it.
  if (GetACP() == CP_UTF8) return std::string(utf8);

  const int size = static_cast<int>(wide->size());
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide->data(), size, nullptr,
                                         0, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide->data(), size, ansi.data(), length,
                      nullptr, &usedDefault);
  if (usedDefault) return std::nullopt;
  return ansi;
}

std::string FromAnsi(std::string_view ansi) {
  if (IsAscii(ansi) || ansi.empty()) return std::string(ansi);
  const int size = static_cast<int>(ansi.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
  if (length <= 0) return std::string(ansi);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), length);
  return WideToUtf8(wide);
}

}  // namespace vesk::platform
#endif
