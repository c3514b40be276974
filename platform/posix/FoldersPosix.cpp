/*
 * Passes folder operations on to the std::filesystem overloads that report failure through the
 * caller's error code, which a successful call clears.
 */
#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace vesk::platform {

void CreateFolders(const fs::path& folder, std::error_code& error) {
  fs::create_directories(folder, error);
}

// False without an error means the folder already existed.
bool CreateFolder(const fs::path& folder, std::error_code& error) {
  return fs::create_directory(folder, error);
}

void MoveFolder(const fs::path& from, const fs::path& to, std::error_code& error) {
  fs::rename(from, to, error);
}

void DeleteFolderTree(const fs::path& folder, std::error_code& error) {
  fs::remove_all(folder, error);
}

}  // namespace vesk::platform
