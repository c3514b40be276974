#include "pipeline/ArchivePlan.h"

#include <string_view>
#include <unordered_map>

#include "platform/AsciiCase.h"

namespace vesk::pipeline {
namespace {

struct TFolder {
  std::uint64_t Records = 0;       // the folder's own share of an archive's tables
  std::uint64_t Size = 0;          // the records and the bound of every file
  std::vector<std::size_t> Files;  // positions in the list, in list order
};

std::string_view FolderPart(std::string_view name) {
  const std::size_t slash = name.rfind('\\');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

// The folders in the order they first appear. The games find folders without regard to case,
// so "Textures\A" and "textures\a" are one folder.
std::vector<TFolder> GroupByFolder(std::span<const TPlanEntry> entries,
                                   const std::vector<std::uint64_t>& fileBounds,
                                   const TStoredSizeBound& bound) {
  std::vector<TFolder> folders;
  std::unordered_map<std::string, std::size_t> byName;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view folderName = FolderPart(entries[i].Name);
    const auto [found, added] =
        byName.try_emplace(platform::LowerAscii(folderName), folders.size());
    if (added) {
      const std::uint64_t records = bound.Folder(folderName);
      folders.push_back({records, records, {}});
    }
    TFolder& folder = folders[found->second];
    folder.Files.push_back(i);
    folder.Size += fileBounds[i];
  }
  return folders;
}

// Fills archives one after another; an archive is opened only for a file that goes into it.
class TArchiveFiller {
 public:
  TArchiveFiller(const TStoredSizeBound& bound, std::uint64_t limit, std::size_t count)
      : fHeader(bound.Archive()), fLimit(limit), fUsed(fHeader), fArchiveOf(count) {}

  void Place(const TFolder& folder, const std::vector<std::uint64_t>& fileBounds) {
    if (!Fits(folder.Size)) NextArchive();
    if (Fits(folder.Size)) {
      for (std::size_t file : folder.Files) fArchiveOf[file] = fCurrent;
      Take(folder.Size);
      return;
    }
    // Larger than any archive: cut by file, the folder's records going with every part.
    bool folderHere = false;
    for (std::size_t file : folder.Files) {
      if (!Fits(fileBounds[file] + (folderHere ? 0 : folder.Records))) {
        NextArchive();
        folderHere = false;
      }
      fArchiveOf[file] = fCurrent;
      Take(fileBounds[file] + (folderHere ? 0 : folder.Records));
      folderHere = true;
    }
  }

  std::vector<std::uint32_t> Result() && { return std::move(fArchiveOf); }

 private:
  bool Fits(std::uint64_t size) const { return size <= fLimit - fUsed; }
  void Take(std::uint64_t size) {
    fUsed += size;
    fEmpty = false;
  }
  void NextArchive() {
    if (fEmpty) return;
    ++fCurrent;
    fUsed = fHeader;
    fEmpty = true;
  }

  std::uint64_t fHeader;
  std::uint64_t fLimit;
  std::uint64_t fUsed;
  std::uint32_t fCurrent = 0;
  bool fEmpty = true;
  std::vector<std::uint32_t> fArchiveOf;
};

}  // namespace

std::vector<std::uint32_t> PlanArchives(std::span<const TPlanEntry> entries,
                                        const TStoredSizeBound& bound, std::uint64_t limit) {
  std::vector<std::uint64_t> fileBounds;
  fileBounds.reserve(entries.size());
  for (const TPlanEntry& entry : entries) {
    const std::uint64_t alone =
        bound.Archive() + bound.Folder(FolderPart(entry.Name)) + bound.File(entry.Name, entry.Size);
    if (alone > limit)
      throw EArchivePlanError(entry.Name + " is too large for one archive: it may take " +
                              std::to_string(alone) + " bytes, the limit is " +
                              std::to_string(limit));
    fileBounds.push_back(bound.File(entry.Name, entry.Size));
  }
  TArchiveFiller filler(bound, limit, entries.size());
  for (const TFolder& folder : GroupByFolder(entries, fileBounds, bound))
    filler.Place(folder, fileBounds);
  return std::move(filler).Result();
}

}  // namespace vesk::pipeline
