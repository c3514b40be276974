#include "archive/ArchiveFormat.h"

#include <algorithm>

#include "archive/ArchiveError.h"
#include "archive/FormatTES4.h"
#include "platform/CodePage.h"

namespace vesk {

const TArchiveFormat* FormatOfType(TBSArchiveType aType) {
  switch (aType) {
    case baTES4:
    case baFO3:
    case baSSE: return &FormatTES4(aType);
    default: return nullptr;
  }
}

void TArchiveFormat::Load(TArchiveState&) const {
  throw EBSArchiveError("Unknown archive format");
}

std::vector<std::uint8_t> TArchiveFormat::Extract(TArchiveState&, TFileRecord, TArchiveLock&) const {
  throw EBSArchiveError("Extraction is not supported for this archive");
}

void TArchiveFormat::Iterate(TBSArchive&, TArchiveState&, const TBSFileIterationProc&, bool) const {}

void ThrowMissingFolderPart(std::string_view aFileName) {
  throw EBSArchiveError("File is missing the folder part: " + std::string(aFileName));
}

void ThrowNotInFilesTable(std::string_view aFileName) {
  throw EBSArchiveError("File not found in files table: " + std::string(aFileName));
}

void ThrowNoData(std::string_view aFileName) {
  throw EBSArchiveError("Archived file has no data: " + std::string(aFileName));
}

void ThrowDamaged(std::string_view what) {
  throw EBSArchiveError("Archive is damaged: " + std::string(what));
}

void CheckTableFits(const TBaseCachedFileStream& stream, std::uint64_t count, std::uint64_t recordSize,
                    std::string_view what) {
  const auto left = static_cast<std::uint64_t>(std::max<std::int64_t>(stream.Size() - stream.Position(), 0));
  if (recordSize != 0 && count > left / recordSize) ThrowDamaged(what);
}

std::string ToArchiveName(std::string_view aFileName) {
  auto ansi = platform::TryToAnsi(aFileName);
  if (!ansi)
    throw EBSArchiveError("File name has characters outside the archive code page: " +
                          std::string(aFileName));
  return std::move(*ansi);
}

}  // namespace vesk
