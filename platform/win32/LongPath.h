#pragma once
// The form of a path that every Win32 call accepts past MAX_PATH (260) characters, whether or not
// the system has long paths enabled.
#ifdef _WIN32
#include <filesystem>
#include <string>
#include <system_error>

namespace vesk::platform {

// A path too long for the usual form comes back absolute, with "\" only and the "\\?\" prefix
// ("\\?\UNC\" for a share); a shorter one as it is, so the system reads it as it always has.
std::wstring LongPathForm(const std::filesystem::path& path);

// The error of a failed Win32 call: a missing file or folder, or one that exists already, as the
// portable condition, so callers can tell it from other failures; otherwise the system's own code, with the system's text.
std::error_code Win32Error(unsigned long error);
// The same for GetLastError().
std::error_code LastWin32Error();

}  // namespace vesk::platform
#endif
