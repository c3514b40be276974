#pragma once
// Path fragments that are never packed (other archives, plugins, executables, script extenders,
// editor leftovers). Every scan's filter starts with them, followed by the user's blacklist.
#include <string>
#include <vector>

namespace vesk::pipeline {

std::vector<std::string> BannedFileNamePaths();

// The user blacklist's entry when it would otherwise be empty: script sources stay out.
constexpr const char* kDefaultUserBlacklistEntry = "Scripts\\Source\\";

}  // namespace vesk::pipeline
