#pragma once
// Extracting stored files below a folder, keeping the archive's folder structure: the one way
// both the command line and the window write files out of an archive. Stored names come from
// strangers: one that would land outside the folder, pass through a link inside it, or that
// Windows cannot hold (StoredName.h) is refused. Each file is written under a temporary name beside
// its target and moved over it only when complete, so a file is there whole or not at all, and an
// existing file is replaced only by a complete one.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "archive/BSArchive.h"

namespace vesk {

// One stored file: its name in the archive and its record.
struct TExtractItem {
  std::string Name;
  TFileRecord Record;
};

// Hears how extraction goes; called from several threads at once.
class IExtractReport {
 public:
  // A file that was not extracted, with why (the line a user reads).
  virtual void Failed(const std::string& message) = 0;
  virtual void Extracted(const std::string& name) = 0;
  // Asked before each file: true leaves the files not yet started alone. A file being written
  // when it turns true is finished, so nothing is left half-written.
  virtual bool Stopped() const { return false; }

 protected:
  ~IExtractReport() = default;
};

// Extracts the items below `folder` (created when missing) on the shared thread pool, in no set
// order. Returns whether it went through the whole list without being stopped.
bool ExtractToFolder(TBSArchive& aArchive, const std::filesystem::path& aFolder,
                     std::span<const TExtractItem> aItems, IExtractReport& aReport);

// Every file of a loaded archive for which `takes` answers true; in table order unless the
// archive has Sync set.
std::vector<TExtractItem> ArchiveItems(TBSArchive& aArchive,
                                       const std::function<bool(const std::string&)>& takes);

}  // namespace vesk
