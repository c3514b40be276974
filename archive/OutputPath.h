#pragma once
// Where extraction may write a stored name. Names come from strangers' archives: none may lead
// outside the output folder or through a link inside it, and none Windows cannot hold is taken.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "archive/StoredName.h"

namespace vesk {

// The refusal line for a name with a fault (see StoredName.h).
std::string RefusalMessage(TNameFault fault, std::string_view name);

// The accepted name as a path below the output folder.
std::filesystem::path RelativeTarget(std::string_view name);

// Creates the folders between `folder` and the file `relative` names. Returns false, creating
// nothing further, when a symbolic link or junction stands on the way or at the file itself.
bool PrepareTarget(const std::filesystem::path& folder, const std::filesystem::path& relative);

}  // namespace vesk
