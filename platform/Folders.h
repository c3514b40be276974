#pragma once
// Making and clearing whole folders, with errors in the project's own words (the same on every
// system) rather than the standard library's. On Windows these work past 260 characters.
#include <filesystem>
#include <system_error>

namespace vesk::platform {

// Creates the folder with any missing parents. Throws EFileError
// 'Cannot create folder "<path>". <reason>'.
void CreateFolders(const std::filesystem::path& folder);
void CreateFolders(const std::filesystem::path& folder, std::error_code& error);

// Creates one folder in an existing one; false, without an error, when the folder is there.
bool CreateFolder(const std::filesystem::path& folder, std::error_code& error);

// Renames a folder (or a link) in one step to a name no file or folder holds.
void MoveFolder(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& error);

// Deletes the folder and everything in it, permanently; links inside are removed, never what they
// lead to. A folder that is not there is no failure. Throws EFileError
// 'Cannot clear folder "<path>". <reason>'.
void DeleteFolderTree(const std::filesystem::path& folder);
void DeleteFolderTree(const std::filesystem::path& folder, std::error_code& error);

}  // namespace vesk::platform
