#include "platform/FolderEntries.h"

namespace fs = std::filesystem;

namespace vesk::platform {

std::vector<TFolderEntry> ReadFolder(const fs::path& folder, std::error_code& error) {
  std::vector<TFolderEntry> entries;
  fs::directory_iterator listing(folder, error);
  for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
    // The kind comes with the folder's listing; only links cost a look at their target.
    const fs::directory_entry& entry = *listing;
    std::error_code ignored;
    TFolderEntry item{entry.path()};
    item.IsLink = entry.is_symlink(ignored);
    item.IsFile = entry.is_regular_file(ignored);
    item.IsFolder = entry.is_directory(ignored);
    if (item.IsFile) item.Size = entry.file_size(ignored);
    entries.push_back(std::move(item));
  }
  return entries;
}

}  // namespace vesk::platform
