#pragma once
// Conversions between the program's UTF-8 text and the UTF-16 the Win32 API speaks.
#ifdef _WIN32
#include <optional>
#include <string>
#include <string_view>

namespace vesk::platform {

// Nothing when the text is not valid UTF-8.
std::optional<std::wstring> TryUtf8ToWide(std::string_view utf8);
// Invalid UTF-8 becomes U+FFFD; for texts that only go to the system.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// The system's text for an error code, without the trailing period and line end.
std::string SystemErrorMessage(unsigned long error);

}  // namespace vesk::platform
#endif
