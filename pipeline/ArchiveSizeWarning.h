#pragma once
// The games fail to load a BSA larger than 2 GiB although its offsets could reach 4 GiB; BA2
// archives have no such limit.
#include <optional>
#include <ostream>
#include <string>

#include "archive/ArchiveType.h"

namespace vesk::pipeline {

// "Warning: <file name> is larger than 2 GiB; the game may fail to load it." for a saved BSA of
// versions 103 to 105 past that size; nothing otherwise (or when the file cannot be measured).
std::optional<std::string> ArchiveSizeWarning(const std::string& archivePath, TBSArchiveType type);
// The same warning as one line on out, when there is one.
void PrintArchiveSizeWarning(std::ostream& out, const std::string& archivePath,
                             TBSArchiveType type);

}  // namespace vesk::pipeline
