#include "pipeline/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Paths.h"

namespace vesk::pipeline {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowUnreadable(const fs::path& folder, const std::error_code& error) {
  throw EFolderListingError("Cannot read folder \"" + platform::FromFsPath(folder) + "\". " +
                            error.message());
}

class TFolderWalker {
 public:
  explicit TFolderWalker(std::vector<std::string>& files) : fFiles(files) {}

  void Walk(const fs::path& folder, const fs::path& realFolder, const std::string& prefix) {
    fOpen.push_back(realFolder);
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
      Visit(*entries, realFolder, prefix);
    if (error) ThrowUnreadable(folder, error);
    fOpen.pop_back();
  }

 private:
  void Visit(const fs::directory_entry& entry, const fs::path& realFolder,
             const std::string& prefix) {
    // The kind comes with the folder's listing; only links cost a look at their target (and a
    // dangling link is neither kind).
    std::error_code error;
    const bool link = entry.is_symlink(error);
    const std::string name = platform::FromFsPath(entry.path().filename());
    if (entry.is_regular_file(error)) {
      fFiles.push_back(prefix + name);
    } else if (entry.is_directory(error)) {
      const fs::path real = link ? fs::canonical(entry.path(), error) : realFolder / name;
      if (link && (error || std::find(fOpen.begin(), fOpen.end(), real) != fOpen.end())) return;
      Walk(entry.path(), real, prefix + name + platform::kPathSeparator);
    }
  }

  std::vector<std::string>& fFiles;
  std::vector<fs::path> fOpen;  // the real paths of the folders being listed, outermost first
};

}  // namespace

std::vector<std::string> ListFilesBelow(const std::string& folder) {
  const fs::path root = platform::ToFsPath(folder);
  std::error_code error;
  const fs::path realRoot = fs::canonical(root, error);
  if (error) ThrowUnreadable(root, error);
  std::vector<std::string> files;
  TFolderWalker(files).Walk(root, realRoot, folder);
  return files;
}

}  // namespace vesk::pipeline
