#pragma once
// Making and clearing whole folders, with errors in the project's own words (the same on every
// system) rather than the standard library's.
#include <filesystem>

namespace vesk::platform {

// Creates the folder with any missing parents. Throws EFileError
// 'Cannot create folder "<path>". <reason>'.
void CreateFolders(const std::filesystem::path& folder);

// Deletes the folder and everything in it, permanently; links inside are removed, never what they
// lead to. A folder that is not there is no failure. Throws EFileError
// 'Cannot clear folder "<path>". <reason>'.
void DeleteFolderTree(const std::filesystem::path& folder);

}  // namespace vesk::platform
