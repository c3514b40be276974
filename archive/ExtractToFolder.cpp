#include "archive/ExtractToFolder.h"

#include <mutex>

#include "archive/OutputPath.h"
#include "archive/ParallelFor.h"
#include "platform/Folders.h"
#include "platform/PartialFile.h"
#include "platform/PerThread.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

// Stored bytes are copied in chunks, never held whole.
void ExtractToTarget(TBSArchive& archive, TFileRecord record, const fs::path& target,
                     TExtractBuffer& buffer) {
  platform::TPartialFile out(target);
  if (!archive.ExtractFileTo(record, out.File(), buffer)) out.ThrowWriteError();
  out.Complete();
}

void ExtractOne(TBSArchive& archive, const fs::path& folder, const TExtractItem& item,
                IExtractReport& report) {
  // Packing refuses the same names, so what one system packs, every system extracts.
  const TNameFault fault = FindNameFault(item.Name);
  if (fault != TNameFault::nfNone) {
    report.Failed(RefusalMessage(fault, item.Name));
    return;
  }
  // Each thread decodes file after file into the same buffers: no fresh memory per file.
  auto& buffer = platform::PerThread<TExtractBuffer>();
  try {
    const fs::path relative = RelativeTarget(item.Name);
    if (!PrepareTarget(folder, relative)) {
      report.Failed("Refused to extract through a link: " + item.Name);
      return;
    }
    ExtractToTarget(archive, item.Record, folder / relative, buffer);
    buffer.Trim();
    report.Extracted(item.Name);
  } catch (const std::exception& e) {
    buffer.Trim();
    report.Failed("Cannot extract " + item.Name + ": " + e.what());
  }
}

}  // namespace

bool ExtractToFolder(TBSArchive& aArchive, const fs::path& aFolder,
                     std::span<const TExtractItem> aItems, IExtractReport& aReport) {
  platform::CreateFolders(aFolder);
  return !ParallelFor(aItems.size(), [&](std::size_t i) {
    if (aReport.Stopped()) return true;
    ExtractOne(aArchive, aFolder, aItems[i], aReport);
    return false;
  });
}

std::vector<TExtractItem> ArchiveItems(TBSArchive& aArchive,
                                       const std::function<bool(const std::string&)>& takes) {
  std::vector<TExtractItem> items;
  std::mutex mutex;  // the iteration is parallel when the archive has Sync set
  aArchive.IterateFiles(
      [&](TBSArchive&, const std::string& name, TFileRecord record, const TBSFolderTES4*) {
        if (!takes(name)) return false;
        const std::lock_guard guard(mutex);
        items.push_back({name, record});
        return false;
      });
  return items;
}

}  // namespace vesk
