/*
 * Turns file names into three-part keys and uses them to create, save, load, search, walk and
 * check BA2 archives of both kinds. During creation the slots reserved by ReserveSlots are filled
 * in order through CheckFreeSlot and TakeSlot; Save then writes the name table and returns to the
 * start for the header and records. Load reads that layout back, lets the type tag choose the
 * format object, and indexes the records by key for later lookups. The shared state lives in the
 * TArchiveState that is passed in.
 */
#include "archive/BA2Common.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "archive/ArchiveError.h"
#include "archive/GameInflate.h"
#include "archive/Hashes.h"
#include "archive/ParallelFor.h"
#include "archive/StoredName.h"
#include "archive/TableSurvey.h"
#include "platform/CodePage.h"

namespace vesk {

namespace {

// ASCII bytes are the same in UTF-8 and in the code page, so such text is hashed without a
// conversion.
std::uint32_t HashFO4OfText(std::string_view part) {
  if (platform::IsAscii(part)) return HashFO4(part);
  const auto ansi = platform::TryToAnsi(part);
  return HashFO4(ansi ? std::string_view(*ansi) : part);
}

}  // namespace

TBA2NameKey BA2NameKey(std::string_view aFileName) {
  const TSplitPath path = SplitFolder(aFileName);
  if (path.Position == 0) ThrowMissingFolderPart(aFileName);
  const TSplitPath name = SplitExtension(path.Second);
  std::string_view extension = name.Second;
  // Drops the leading character, so ".dds" is coded as "dds"; a part of zero or one character is
  // passed on unchanged.
  if (extension.size() > 1) extension.remove_prefix(1);
  return {HashFO4OfText(name.First), ExtensionCode(extension), HashFO4OfText(path.First)};
}

TBA2NameKey TFormatBA2::CheckedNameKey(std::string_view aFileName) {
  CheckStoredName(aFileName);
  const std::string ansi = ToArchiveName(aFileName);
  const TBA2NameKey key = BA2NameKey(aFileName);
  // The limit applies to the converted text, because the name table stores a 16-bit length: 65535
  // bytes pass, 65536 are refused.
  if (ansi.size() > UINT16_MAX)
    throw EBSArchiveError("File name is longer than 65535 bytes: " + std::string(aFileName));
  return key;
}

void TFormatBA2::CheckNames(std::span<const std::string> aNames) const {
  // Each name is checked alone first, so a missing folder part is reported here and not skipped by
  // the duplicate check.
  for (const std::string& name : aNames) CheckedNameKey(name);
  RefuseSameNameKeys(aNames);
}

void TFormatBA2::RefuseSameNameKeys(std::span<const std::string> aFilesList) {
  std::unordered_map<TBA2NameKey, std::size_t, TBA2NameKeyHash> first;
  first.reserve(aFilesList.size());
  for (std::size_t i = 0; i < aFilesList.size(); ++i) {
    // BA2NameKey would throw for such an entry, so it is passed over.
    if (SplitFolder(aFilesList[i]).Position == 0) continue;
    // The map keeps the index of the first entry with a key, which lets the error name both files.
    // A name listed twice is caught the same way.
    const auto [entry, inserted] = first.try_emplace(BA2NameKey(aFilesList[i]), i);
    if (!inserted) ThrowSameNameHash(aFilesList[entry->second], aFilesList[i]);
  }
}

void TFormatBA2::CheckFreeSlot(const TArchiveState& a, std::string_view aFileName) {
  // While an archive is created, the header's FileCount counts the slots taken and the vector's
  // size is the number reserved. With 2 slots, counts 0 and 1 pass and 2 is refused.
  if (a.fHeaderFO4.FileCount >= a.fFilesFO4.size())
    throw EBSArchiveError("More files added than the archive was created for: " +
                          std::string(aFileName));
}

TBSFileFO4& TFormatBA2::TakeSlot(TArchiveState& a, std::string_view aFileName,
                                 const TBA2NameKey& key) {
  // The count is both the index of the free slot and the number taken, so it is raised in the same
  // step. The vector does not grow here, which keeps references to earlier records valid.
  TBSFileFO4& record = a.fFilesFO4[a.fHeaderFO4.FileCount++];
  record.Name = aFileName;
  record.NameHash = key.NameHash;
  record.Ext = key.Ext;
  record.DirHash = key.DirHash;
  return record;
}

void TFormatBA2::Save(TArchiveState& a) const {
  CheckFilled(a);
  auto& s = a.Stream();
  // The offset has to be noted before the names are written, because the header must point at the
  // first of them.
  a.fHeaderFO4.FileTableOffset = s.Position();
  for (const TBSFileFO4& record : a.fFilesFO4) s.WriteStringLen16(record.Name);
  // The header fields take 4 + 4 + 4 + 4 + 8 = 24 bytes, and WriteRecords carries on right behind
  // them, so nothing may move the stream in between.
  s.Seek(0);
  s.WriteCardinal(a.fMagic);
  s.WriteCardinal(a.fVersion);
  s.WriteCardinal(a.fHeaderFO4.Magic);
  s.WriteCardinal(a.fHeaderFO4.FileCount);
  s.WriteInt64(a.fHeaderFO4.FileTableOffset);
  WriteRecords(a);
}

// Expects the stream just behind the magic and version, which LoadFromFile has already read.
void TFormatBA2::Load(TArchiveState& a) const {
  auto& s = a.Stream();
  auto& header = a.fHeaderFO4;
  header.Magic = s.ReadCardinal();
  header.FileCount = s.ReadCardinal();
  header.FileTableOffset = s.ReadInt64();
  if (header.Magic != kBA2General && header.Magic != kBA2Textures)
    throw EBSArchiveError("Unknown BA2 archive type");
  const auto* format =
      static_cast<const TFormatBA2*>(FormatOfType(header.Magic == kBA2General ? baFO4 : baFO4dds));
  // Replaces the format chosen from the version alone, so that later calls reach the code for this
  // type tag.
  a.fType = format->Type;
  a.fFormat = format;
  format->ReadRecords(a, header.FileCount);
  // The stream now stands at the end of the record table; ReadNames moves it, so the position is
  // taken first.
  a.fDataOffset = s.Position();
  ReadNames(a);
  a.fIndexFO4.reserve(a.fFilesFO4.size());
  for (std::size_t i = 0; i < a.fFilesFO4.size(); ++i) {
    const TBSFileFO4& r = a.fFilesFO4[i];
    a.fIndexFO4.try_emplace(TBA2NameKey{r.NameHash, r.Ext, r.DirHash}, i);  // keeps the first
  }
}

void TFormatBA2::ReadNames(TArchiveState& a) {
  // With no records there are no names to read, so the table offset is not even checked.
  if (a.fFilesFO4.empty()) return;
  auto& s = a.Stream();
  const std::int64_t offset = a.fHeaderFO4.FileTableOffset;
  if (offset < 0 || offset > s.Size()) ThrowDamaged("name table lies outside the file");
  s.Seek(offset);
  // Names carry no key of their own: the n-th name belongs to the n-th record.
  for (TBSFileFO4& record : a.fFilesFO4) record.Name = s.ReadStringLen16();
}

TFileRecord TFormatBA2::FindRecord(const TArchiveState& a, std::string_view aFileName) const {
  const auto index = FindRecordFO4(a, aFileName);
  if (!index) return {};
  return &a.fFilesFO4[*index];
}

std::optional<std::size_t> TFormatBA2::FindRecordFO4(const TArchiveState& a,
                                                     std::string_view aFileName) {
  // A name without a folder part throws here and is not reported as missing.
  const TBA2NameKey key = BA2NameKey(aFileName);
  if (!platform::TryToAnsi(aFileName)) return std::nullopt;  // such a name was never stored
  if (!a.fIndexFO4.empty()) {
    const auto found = a.fIndexFO4.find(key);
    return found == a.fIndexFO4.end() ? std::nullopt : std::optional(found->second);
  }
  const auto& files = a.fFilesFO4;  // an archive being created has no index
  // Takes the first match, as the index does for a loaded archive.
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i].DirHash == key.DirHash && files[i].NameHash == key.NameHash &&
        files[i].Ext == key.Ext)
      return i;
  return std::nullopt;
}

void TFormatBA2::Iterate(TBSArchive& archive, TArchiveState& a, const TBSFileIterationProc& aProc,
                         bool parallel) const {
  const auto visit = [&](std::size_t i) {
    const TBSFileFO4& record = a.fFilesFO4[i];
    // BA2 has no folder records, hence the null last argument.
    return aProc(archive, record.Name, &record, nullptr);
  };
  if (parallel) {
    ParallelFor(a.fFilesFO4.size(), visit);
    return;
  }
  for (std::size_t i = 0; i < a.fFilesFO4.size(); ++i)
    if (visit(i)) return;
}

void TFormatBA2::Survey(const TArchiveState& a, TTableSurvey& survey) const {
  // Data lies between the record table and the name table.
  const auto dataStart = static_cast<std::uint64_t>(a.fDataOffset);
  const auto names = static_cast<std::uint64_t>(a.fHeaderFO4.FileTableOffset);
  // A name table that starts before the data cannot bound it, so the upper end is left open: with
  // data from 600, names at 9000 give 600 to 9000, while names at 100 give 600 to UINT64_MAX.
  survey.Pieces.SetDataArea(dataStart, names >= dataStart ? names : UINT64_MAX);
  for (const TBSFileFO4& record : a.fFilesFO4) {
    const TFileRecord file(&record);
    // Added before the name is looked at, so a record with a bad name still has its data checked.
    AddPieces(record, survey.Pieces);
    if (SplitFolder(record.Name).Position == 0) {
      survey.Fault(file, "name has no folder part, so no hash can match it");
      continue;
    }
    const TBA2NameKey key = BA2NameKey(record.Name);
    survey.Fault(file, HashMismatch("folder hash", record.DirHash, key.DirHash, 8));
    survey.Fault(file, HashMismatch("name hash", record.NameHash, key.NameHash, 8));
    survey.Fault(file, HashMismatch("extension field", record.Ext, key.Ext, 8));
  }
}

const TBSFileFO4& TFormatBA2::OwnRecord(const TArchiveState& a, TFileRecord aFileRecord) {
  const TBSFileFO4& record = RecordOf<TBSFileFO4>(aFileRecord);
  // A record of an archive loaded earlier into this object must not be read through this one.
  const auto& files = a.fFilesFO4;
  // std::less orders pointers even when they point into different arrays, which the built-in
  // comparison does not guarantee.
  const std::less<const TBSFileFO4*> before;
  if (files.empty() || before(&record, files.data()) ||
      !before(&record, files.data() + files.size()))
    throw EBSArchiveError("File record does not belong to this archive");
  return record;
}

void TFormatBA2::ReadStored(const TArchiveState& a, std::int64_t offset, std::uint32_t packedSize,
                            std::span<std::uint8_t> destination, TExtractTarget& target) {
  const auto& s = a.Stream();
  if (packedSize == 0) {
    s.ReadBufferAt(offset, destination);
    return;
  }
  const auto packed = target.Stored(packedSize);
  s.ReadBufferAt(offset, packed);
  InflateAsTheGamesDo(packed, destination, target);
}

std::uint64_t TFormatBA2::CheckStored(const TBaseCachedFileStream& s, std::int64_t offset,
                                      std::uint32_t packedSize, std::uint32_t size,
                                      std::string_view aFileName) {
  // A packed size of 0 marks raw data: sizes 0 and 1000 occupy 1000 bytes on disk, 300 and 1000
  // occupy 300.
  const std::uint64_t stored = packedSize != 0 ? packedSize : size;
  // A negative offset becomes a huge unsigned value and so falls outside the file.
  CheckDataInFile(s, static_cast<std::uint64_t>(offset), stored, aFileName);
  if (packedSize != 0) CheckUnpackedSize(TCodec::cdZLib, packedSize, size, aFileName);
  return stored;
}

// The field order must stay the same as in ReadNameKey.
void TFormatBA2::WriteNameKey(TBaseCachedFileStream& s, const TBSFileFO4& record) {
  s.WriteCardinal(record.NameHash);
  s.WriteCardinal(record.Ext);
  s.WriteCardinal(record.DirHash);
}

void TFormatBA2::ReadNameKey(TBaseCachedFileStream& s, TBSFileFO4& record) {
  record.NameHash = s.ReadCardinal();
  record.Ext = s.ReadCardinal();
  record.DirHash = s.ReadCardinal();
}

void TFormatBA2::ReserveSlots(TArchiveState& a, TMagic4 typeTag, std::size_t count) {
  // Clearing the header also sets FileCount to 0, so TakeSlot starts at the first slot.
  a.fHeaderFO4 = {};
  a.fHeaderFO4.Magic = typeTag;
  a.fFilesFO4.assign(count, TBSFileFO4{});
}

}  // namespace vesk
