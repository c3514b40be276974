#pragma once
// Where extraction may write a stored name. Names come from strangers' archives: none may lead
// outside the output folder, through a link inside it, or (on Windows) to a device.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

enum class TNameVerdict {
  nvAccepted,
  nvLeavesFolder,    // absolute, names a drive, or has an empty, "." or ".." part
  nvNotWindowsName,  // a device name (CON, NUL, COM1, ...) or a part ending in a dot or space
};

// Judges a stored name; with `windowsNames` also against the names Windows cannot hold, which
// are ordinary elsewhere. Both "\" and "/" separate parts.
TNameVerdict JudgeStoredName(std::string_view name, bool windowsNames);

// The refusal line for a name judged other than accepted.
std::string RefusalMessage(TNameVerdict verdict, std::string_view name);

// The accepted name as a path below the output folder.
std::filesystem::path RelativeTarget(std::string_view name);

// Creates the folders between `folder` and the file `relative` names. Returns false, creating
// nothing further, when a symbolic link or junction stands on the way or at the file itself.
bool PrepareTarget(const std::filesystem::path& folder, const std::filesystem::path& relative);

}  // namespace vesk
