#include "pipeline/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/File.h"
#include "platform/FileIdentity.h"
#include "platform/FolderEntries.h"
#include "platform/Paths.h"

namespace vesk::pipeline {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowUnreadable(const fs::path& folder, const std::error_code& error) {
  throw EFolderListingError(
      platform::FileErrorText("Cannot read folder", platform::FromFsPath(folder), error.message()));
}

class TFolderWalker {
 public:
  explicit TFolderWalker(std::vector<std::string>& files) : fFiles(files) {}

  // A folder already open further up (reached again through a link, a junction or a bind mount)
  // is not entered a second time, so cycles end at once.
  void Walk(const fs::path& folder, const std::string& prefix) {
    std::error_code error;
    const std::optional<platform::TFileIdentity> identity = platform::FileIdentityOf(folder, error);
    if (!identity) ThrowUnreadable(folder, error);
    if (std::find(fOpen.begin(), fOpen.end(), *identity) != fOpen.end()) return;
    fOpen.push_back(*identity);
    const std::vector<platform::TFolderEntry> entries = platform::ReadFolder(folder, error);
    if (error) ThrowUnreadable(folder, error);
    for (const platform::TFolderEntry& entry : entries) Visit(entry, prefix);
    fOpen.pop_back();
  }

 private:
  void Visit(const platform::TFolderEntry& entry, const std::string& prefix) {
    const std::string name = platform::FromFsPath(entry.Path.filename());
    if (entry.IsFile)
      fFiles.push_back(prefix + name);
    else if (entry.IsFolder)
      Walk(entry.Path, prefix + name + platform::kPathSeparator);
  }

  std::vector<std::string>& fFiles;
  std::vector<platform::TFileIdentity> fOpen;  // the folders being listed, outermost first
};

}  // namespace

std::vector<std::string> ListFilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  TFolderWalker(files).Walk(platform::ToFsPath(folder), folder);
  return files;
}

}  // namespace vesk::pipeline
