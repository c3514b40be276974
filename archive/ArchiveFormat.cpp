/*
 * Finds the layout code for an archive type or version number, and supplies the default behaviour
 * and the checks that the kinds share. When adding, Plan cuts a file into pieces, PackPieces can
 * fill their packed form and WritePiece writes one that stayed uncompressed. The defaults describe
 * a kind that stores whole files raw and cannot be read: Load and Extract throw until a kind
 * overrides them. The Check functions judge sizes claimed by an archive and throw through
 * ThrowDamaged.
 */
#include "archive/ArchiveFormat.h"

#include <algorithm>

#include "archive/ArchiveError.h"
#include "archive/FormatFO4.h"
#include "archive/FormatFO4DDS.h"
#include "archive/FormatTES3.h"
#include "archive/FormatTES4.h"
#include "platform/CodePage.h"

namespace vesk {

// Three kinds share the TES4 layout code, which is handed the type to tell them apart. The result
// points at an object the caller does not own.
const TArchiveFormat* FormatOfType(TBSArchiveType aType) {
  switch (aType) {
    case baTES3:
      return &FormatTES3();
    case baTES4:
    case baFO3:
    case baSSE:
      return &FormatTES4(aType);
    case baFO4:
      return &FormatFO4();
    case baFO4dds:
      return &FormatFO4DDS();
    default:
      return nullptr;
  }
}

const TArchiveFormat* FormatForVersion(std::uint32_t aVersion) {
  // The 2024 update of Fallout 4 ships its BA2 archives as versions 7 and 8, laid out as
  // version 1; they are read as such (and written as version 1, which every release reads).
  if (aVersion == 7 || aVersion == 8) return FormatOfType(baFO4);
  // baFO4dds shares baFO4's version: its Load tells the two apart by the type tag.
  for (TBSArchiveType type : {baTES4, baFO3, baSSE, baFO4}) {
    const TArchiveFormat* format = FormatOfType(type);
    if (format != nullptr && format->Version == aVersion) return format;
  }
  return nullptr;
}

// The single piece carries both Data and Source, of which one is in use. SourceSize is narrowed to
// 32 bits here, so larger files must be refused earlier, as AddFiles does.
void TArchiveFormat::Plan(const TArchiveState&, TPreparedFile& file) const {
  file.Pieces.assign(
      1, TAddPiece{
             file.Data, {}, false, {}, file.Source, static_cast<std::uint32_t>(file.SourceSize)});
}

void WritePiece(TBaseCachedFileStream& stream, const TAddPiece& piece) {
  if (piece.Source != nullptr)
    stream.CopyFrom(*piece.Source, 0, piece.SourceSize);
  else
    stream.WriteBytes(piece.Data);
}

// Leaves every Packed empty, so the pieces stay in their raw form.
void TArchiveFormat::Compress(const TArchiveState&, TPreparedFile&) const {}

void PackPieces(TPreparedFile& file, std::size_t minSize,
                void (*pack)(std::span<const std::uint8_t>, std::vector<std::uint8_t>&, int),
                int level) {
  for (TAddPiece& piece : file.Pieces) {
    // Pieces skipped here keep Packed empty, which marks them as not compressed.
    if (piece.Stored || piece.Packed || piece.Data.size() < minSize) continue;
    std::vector<std::uint8_t>& output = piece.Packed.emplace();
    if (!file.SpareOutputs.empty()) {
      // Moving a spare buffer in reuses its memory; clear drops the old bytes but keeps the
      // capacity, so pack starts with an empty vector.
      output = std::move(file.SpareOutputs.back());
      file.SpareOutputs.pop_back();
      output.clear();
    }
    pack(piece.Data, output, level);
  }
}

void TArchiveFormat::Load(TArchiveState&) const {
  throw EBSArchiveError("Unknown archive format");
}

std::span<const std::uint8_t> TArchiveFormat::Extract(const TArchiveState&, TFileRecord,
                                                      TExtractTarget&) const {
  throw EBSArchiveError("Extraction is not supported for this archive");
}

std::optional<TStoredRange> TArchiveFormat::StoredAsIs(const TArchiveState&, TFileRecord) const {
  return std::nullopt;
}

// Extracts the whole file into a temporary buffer just to measure it, so it costs as much time and
// memory as a real extraction. A kind that can read the size from its tables should override it.
std::uint64_t TArchiveFormat::ExtractedSize(TArchiveState& a, TFileRecord aFileRecord) const {
  std::vector<std::uint8_t> data;
  TVectorTarget target(data);
  return Extract(a, aFileRecord, target).size();
}

std::optional<std::uint64_t> TArchiveFormat::PackedSize(const TArchiveState&, TFileRecord) const {
  return std::nullopt;
}

void TArchiveFormat::Iterate(TBSArchive&, TArchiveState&, const TBSFileIterationProc&, bool) const {
}

void TArchiveFormat::Survey(const TArchiveState&, TTableSurvey&) const {}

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

void CheckTableFits(const TBaseCachedFileStream& stream, std::uint64_t count,
                    std::uint64_t recordSize, std::string_view what) {
  // Clamped at 0, as a position past the end would otherwise become a huge unsigned remainder.
  const auto left =
      static_cast<std::uint64_t>(std::max<std::int64_t>(stream.Size() - stream.Position(), 0));
  // Dividing avoids the overflow that count * recordSize could cause. With 100 bytes left and
  // records of 24, 100 / 24 gives 4, so a count of 5 is refused.
  if (recordSize != 0 && count > left / recordSize) ThrowDamaged(what);
}

void CheckDataInFile(const TBaseCachedFileStream& stream, std::uint64_t offset, std::uint64_t size,
                     std::string_view aFileName) {
  const auto fileSize = static_cast<std::uint64_t>(stream.Size());
  // The offset is tested first so that fileSize - offset cannot wrap. In a file of 1000 bytes,
  // offset 990 passes with size 10 and fails with 11.
  if (offset > fileSize || size > fileSize - offset)
    ThrowDamaged("data of " + std::string(aFileName) + " lies past the end of the file");
}

void CheckUnpackedSize(TCodec codec, std::uint64_t packedSize, std::uint64_t size,
                       std::string_view aFileName) {
  // The densest streams: deflate spends 2 bits on 258 bytes, an LZ4 sequence byte adds 255.
  const std::uint64_t ratio = codec == TCodec::cdZLib ? 1032 : 256;
  constexpr std::uint64_t kSlack = 64;
  // For deflate, 100 packed bytes allow up to 100 * 1032 + 64 = 103264; the slack matters mainly
  // for very small streams.
  if (size > packedSize * ratio + kSlack)
    ThrowDamaged("uncompressed size of " + std::string(aFileName) +
                 " is impossible for its packed size");
}

void ThrowDataPast4GiB(std::string_view aFileName) {
  throw EBSArchiveError("Archive data would pass 4 GiB with file: " + std::string(aFileName));
}

void ThrowTooLarge(std::string_view aFileName) {
  throw EBSArchiveError("File is too large for an archive: " + std::string(aFileName));
}

std::string ToArchiveName(std::string_view aFileName) {
  return ToArchiveName(aFileName, aFileName);
}

// Converts only aPart but reports aFileName, so the user sees the full path even when one folder
// or file name fails.
std::string ToArchiveName(std::string_view aPart, std::string_view aFileName) {
  auto ansi = platform::TryToAnsi(aPart);
  if (!ansi)
    throw EBSArchiveError("File name has characters outside the archive code page: " +
                          std::string(aFileName));
  return std::move(*ansi);
}

std::string StoredNameBytes(std::string_view aLoadedName) {
  auto ansi = platform::TryToAnsi(aLoadedName);
  // A name that does not convert is returned unchanged instead of throwing.
  return ansi ? std::move(*ansi) : std::string(aLoadedName);
}

void ThrowSameNameHash(std::string_view aFirst, std::string_view aSecond) {
  throw EBSArchiveError("Files " + std::string(aFirst) + " and " + std::string(aSecond) +
                        " have the same name hash; the game could load only one of them");
}

}  // namespace vesk
