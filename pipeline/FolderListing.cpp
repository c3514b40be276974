#include "pipeline/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/FolderEntries.h"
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
    const std::vector<platform::TFolderEntry> entries = platform::ReadFolder(folder, error);
    if (error) ThrowUnreadable(folder, error);
    for (const platform::TFolderEntry& entry : entries) Visit(entry, realFolder, prefix);
    fOpen.pop_back();
  }

 private:
  void Visit(const platform::TFolderEntry& entry, const fs::path& realFolder,
             const std::string& prefix) {
    const std::string name = platform::FromFsPath(entry.Path.filename());
    if (entry.IsFile) {
      fFiles.push_back(prefix + name);
    } else if (entry.IsFolder) {
      std::error_code error;
      const fs::path real = entry.IsLink ? fs::canonical(entry.Path, error) : realFolder / name;
      if (entry.IsLink && (error || std::find(fOpen.begin(), fOpen.end(), real) != fOpen.end()))
        return;
      Walk(entry.Path, real, prefix + name + platform::kPathSeparator);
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
