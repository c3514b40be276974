#pragma once
// Path fragments that are never packed (other archives, plugins, executables, script extenders,
// editor leftovers). Every scan's filter starts with them, followed by the user's blacklist.
#include <string>
#include <vector>

namespace vesk::pipeline {

std::vector<std::string> BannedFileNamePaths();

}  // namespace vesk::pipeline
