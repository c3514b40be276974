/*
 * Turns an accepted name into a path below the output folder and creates the folders on the way,
 * stopping at any link.
 */
#include "archive/OutputPath.h"

#include "platform/Folders.h"
#include "platform/Paths.h"

namespace vesk {

namespace fs = std::filesystem;

std::string RefusalMessage(TNameFault fault, std::string_view name) {
  if (fault == TNameFault::nfLeavesFolder)
    return "Refused to extract a file whose path leaves the output folder: " + PrintableName(name);
  return "Refused to extract a file whose name " + std::string(NameFaultReason(fault)) + ": " +
         PrintableName(name);
}

// Tests nothing itself, so the name must have passed FindNameFault first.
fs::path RelativeTarget(std::string_view name) {
  fs::path relative;
  for (std::string_view part : NameParts(name)) relative /= platform::ToFsPath(part);
  return relative;
}

bool PrepareTarget(const fs::path& folder, const fs::path& relative) {
  fs::path current = folder;
  for (const fs::path& part : relative.parent_path()) {
    current /= part;
    // Tested before the folder is created, since creating through a link would write wherever it
    // points.
    if (platform::IsLink(current)) return false;
    std::error_code error;
    platform::CreateFolder(current, error);
    if (error) throw fs::filesystem_error("cannot create directory", current, error);
  }
  return !platform::IsLink(folder / relative);
}

}  // namespace vesk
