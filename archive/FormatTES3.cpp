/*
 * Builds and reads archives whose tables hold, in this order, sizes and offsets, name offsets,
 * names and hashes, followed by the raw data. Layout sorts the records by hash and fixes where the
 * data begins, Commit finds a record by name and appends its file, and Save goes back to the front
 * to write the tables. While an archive is built a record's Offset counts from the start of the
 * stream; Save writes it relative to the data area, and after Load it is relative as well. Lookups
 * use the name's hash and a binary search if the table is in order.
 */
#include "archive/FormatTES3.h"

#include <algorithm>

#include "archive/BSArchive.h"
#include "archive/Hashes.h"
#include "archive/ParallelFor.h"
#include "archive/StoredName.h"
#include "archive/TableSurvey.h"
#include "platform/CodePage.h"

namespace vesk {
namespace {

constexpr TMagic4 kMagicTES3 = 0x100;
// The file's table entries and at least the terminator of its name.
constexpr std::uint64_t kMinTableBytesPerFile = kTES3FileTableBytes + 1;
constexpr std::size_t kMaxNameLength = 255;

struct TLayoutEntry {
  std::uint64_t Hash;
  std::size_t Index;  // position in the caller's list: orders entries of equal hashes
  std::string Entry;
};

// The entries in hash order, with the bytes their names take in the name table; refuses names
// the archive cannot hold or tell apart.
std::vector<TLayoutEntry> SortedEntries(std::span<const std::string> aFilesList,
                                        std::uint64_t& nameBytes) {
  std::vector<TLayoutEntry> entries;
  entries.reserve(aFilesList.size());
  for (std::size_t i = 0; i < aFilesList.size(); ++i) {
    const std::string& entry = aFilesList[i];
    CheckStoredName(entry);
    const std::string ansi = ToArchiveName(entry);
    if (ansi.size() > kMaxNameLength)
      throw EBSArchiveError("File path is longer than 255 characters: " + entry);
    // Adds to the caller's total, which must start at 0; the extra byte is the name's terminator.
    nameBytes += ansi.size() + 1;
    entries.push_back({HashTES3(ansi), i, entry});
  }
  // Equal hashes fall back to list order, so the names given in the error below do not depend on
  // how the sort treats ties.
  std::sort(entries.begin(), entries.end(), [](const TLayoutEntry& x, const TLayoutEntry& y) {
    return x.Hash != y.Hash ? x.Hash < y.Hash : x.Index < y.Index;
  });
  // Sorting has put equal hashes side by side, so comparing neighbours finds any duplicate.
  const auto same = std::adjacent_find(
      entries.begin(), entries.end(),
      [](const TLayoutEntry& x, const TLayoutEntry& y) { return x.Hash == y.Hash; });
  if (same != entries.end()) ThrowSameNameHash(same->Entry, std::next(same)->Entry);
  return entries;
}

bool IsAscending(const std::vector<TBSFileTES3>& files) {
  // Equal neighbours still count as ascending; a binary search then lands on the first of them, as
  // the linear search does.
  return std::is_sorted(files.begin(), files.end(),
                        [](const TBSFileTES3& x, const TBSFileTES3& y) { return x.Hash < y.Hash; });
}

}  // namespace

TFormatTES3::TFormatTES3() : TArchiveFormat(baTES3, kMagicTES3, 0, "Morrowind") {}

const TFormatTES3& FormatTES3() {
  static const TFormatTES3 kMorrowind;
  return kMorrowind;
}

void TFormatTES3::CheckNames(std::span<const std::string> aNames) const {
  std::uint64_t nameBytes = 0;
  // Called for its checks alone, which throw; the sorted list is dropped.
  SortedEntries(aNames, nameBytes);
}

void TFormatTES3::Layout(TBSArchive&, TArchiveState& a,
                         std::vector<std::string>& aFilesList) const {
  std::uint64_t nameBytes = 0;
  const std::vector<TLayoutEntry> entries = SortedEntries(aFilesList, nameBytes);

  const std::uint64_t count = entries.size();
  // Counted from the end of the header: 8 bytes of size and offset and 4 of name offset per file,
  // then the names. Two names of 5 characters give 24 + 12 = 36, and the two hashes after them end
  // the tables at 52.
  const std::uint64_t hashOffset = 12 * count + nameBytes;
  // Checked in 64 bits before the values are narrowed to the header's 32-bit fields.
  if (kTES3HeaderSize + hashOffset + 8 * count >= kBSADataLimit)
    throw EBSArchiveError("Archive tables would pass 4 GiB");
  a.fFilesTES3.reserve(entries.size());
  // Size and offset start at 0, and an offset still 0 in Save means the file was never added.
  for (const TLayoutEntry& entry : entries)
    a.fFilesTES3.push_back({entry.Hash, 0, 0, LowerAscii(entry.Entry)});
  a.fHeaderTES3 = {static_cast<std::uint32_t>(hashOffset), static_cast<std::uint32_t>(count)};
  a.fDataOffset = static_cast<std::int64_t>(kTES3HeaderSize + hashOffset + 8 * count);
  // The records were added in hash order, so FindRecordTES3 may use its binary search.
  a.fSortedTables = true;
  // Callers that add in list order then store the data in name order.
  std::sort(aFilesList.begin(), aFilesList.end());
}

void TFormatTES3::Commit(TArchiveState& a, TPreparedFile& prepared) const {
  // Found by name, so files may be added in any order whatever the order of the table.
  const auto index = FindRecordTES3(a, prepared.FileName);
  if (!index) ThrowNotInFilesTable(prepared.FileName);
  TBSFileTES3& file = a.fFilesTES3[*index];
  const TAddPiece& piece = prepared.Pieces.front();
  const std::uint32_t size = piece.Size();
  if (a.FindSharedData(size, piece.DigestPtr(), file)) return;

  auto& stream = a.Stream();
  const std::int64_t offset = stream.Position();
  // Refused before anything is written or the record changed. The end of the data counts, not just
  // its start, so the 32-bit offset below cannot overflow.
  if (static_cast<std::uint64_t>(offset) + size > kBSADataLimit)
    ThrowDataPast4GiB(prepared.FileName);
  WritePiece(stream, piece);
  file.Size = size;
  file.Offset = static_cast<std::uint32_t>(offset);
  a.RegisterSharedData(size, piece.DigestPtr(), file);
}

void TFormatTES3::Save(TArchiveState& a) const {
  // Checked before the first write. Real data lies behind the tables, so its offset is never 0.
  for (const TBSFileTES3& file : a.fFilesTES3)
    if (file.Offset == 0) ThrowNoData(file.Name);

  auto& s = a.Stream();
  // Goes back to the space Layout kept free at the front; the tables must fill it exactly, up to
  // fDataOffset.
  s.Seek(0);
  s.WriteCardinal(a.fMagic);
  s.WriteCardinal(a.fHeaderTES3.HashOffset);
  s.WriteCardinal(a.fHeaderTES3.FileCount);
  for (const TBSFileTES3& file : a.fFilesTES3) {
    s.WriteCardinal(file.Size);
    // With the data area at 1000, a file at 1500 is written as 500.
    s.WriteCardinal(file.Offset - static_cast<std::uint32_t>(a.fDataOffset));
  }
  // Offsets count from the start of the name table: after a first name of 5 characters the second
  // begins at 6.
  std::uint32_t nameOffset = 0;
  for (const TBSFileTES3& file : a.fFilesTES3) {
    s.WriteCardinal(nameOffset);
    nameOffset += static_cast<std::uint32_t>(ToArchiveName(file.Name).size() + 1);
  }
  for (const TBSFileTES3& file : a.fFilesTES3) s.WriteStringTerm(file.Name);
  for (const TBSFileTES3& file : a.fFilesTES3) {
    // The upper half goes first, so the hash is not laid out as one little-endian 64-bit number.
    // Load joins the halves in the same order.
    s.WriteCardinal(static_cast<std::uint32_t>(file.Hash >> 32));
    s.WriteCardinal(static_cast<std::uint32_t>(file.Hash));
  }
}

// Expects the stream just behind the magic, which has been read by then.
void TFormatTES3::Load(TArchiveState& a) const {
  auto& s = a.Stream();
  a.fHeaderTES3.HashOffset = s.ReadCardinal();
  a.fHeaderTES3.FileCount = s.ReadCardinal();
  const std::uint32_t count = a.fHeaderTES3.FileCount;
  // Must precede the resize, so that a damaged count cannot ask for more records than the file has
  // room for.
  CheckTableFits(s, count, kMinTableBytesPerFile, "file count");
  a.fFilesTES3.resize(count);
  for (TBSFileTES3& file : a.fFilesTES3) {
    file.Size = s.ReadCardinal();
    file.Offset = s.ReadCardinal();
  }
  // Widened to 64 bits before multiplying, as four times a large 32-bit count would overflow.
  s.Seek(s.Position() + 4 * std::int64_t{count});  // name offsets: the names follow in order
  for (TBSFileTES3& file : a.fFilesTES3) file.Name = s.ReadStringTerm();
  for (TBSFileTES3& file : a.fFilesTES3) {
    // Read in a statement of its own, which fixes that the upper half is read before the lower
    // one.
    const std::uint64_t high = s.ReadCardinal();
    file.Hash = high << 32 | s.ReadCardinal();
  }
  a.fDataOffset = s.Position();
  // An archive made elsewhere may be out of order; it still loads, and its lookups go through the
  // whole table.
  a.fSortedTables = IsAscending(a.fFilesTES3);
}

TFileRecord TFormatTES3::FindRecord(const TArchiveState& a, std::string_view aFileName) const {
  const auto index = FindRecordTES3(a, aFileName);
  if (!index) return {};
  return &a.fFilesTES3[*index];
}

std::optional<std::size_t> TFormatTES3::FindRecordTES3(const TArchiveState& a,
                                                       std::string_view aFileName) const {
  const auto ansi = platform::TryToAnsi(aFileName);
  if (!ansi) return std::nullopt;  // such a name can never have been stored
  const std::uint64_t hash = HashTES3(*ansi);
  const auto& files = a.fFilesTES3;
  const auto hashIs = [hash](const TBSFileTES3& file) { return file.Hash == hash; };
  auto found = files.end();
  if (a.fSortedTables) {
    found =
        std::lower_bound(files.begin(), files.end(), hash,
                         [](const TBSFileTES3& file, std::uint64_t h) { return file.Hash < h; });
    // The search stops at the first hash not below the wanted one, which may belong to another
    // file.
    if (found != files.end() && !hashIs(*found)) found = files.end();
  } else {
    found = std::find_if(files.begin(), files.end(), hashIs);
  }
  if (found == files.end()) return std::nullopt;
  return static_cast<std::size_t>(found - files.begin());
}

std::span<const std::uint8_t> TFormatTES3::Extract(const TArchiveState& a, TFileRecord aFileRecord,
                                                   TExtractTarget& target) const {
  // StoredAsIs gives a range for every record here or throws, so the optional is never empty.
  const TStoredRange range = *StoredAsIs(a, aFileRecord);  // every file is stored as it is
  const auto data = target.Output(range.Length).first(range.Length);
  a.Stream().ReadBufferAt(range.Offset, data);
  return data;
}

std::optional<TStoredRange> TFormatTES3::StoredAsIs(const TArchiveState& a,
                                                    TFileRecord aFileRecord) const {
  const TBSFileTES3& file = RecordOf<TBSFileTES3>(aFileRecord);
  // Added in 64 bits, since the data start plus a 32-bit offset can pass 4 GiB. This expects the
  // relative offsets Load leaves.
  const std::uint64_t offset = static_cast<std::uint64_t>(a.fDataOffset) + file.Offset;
  CheckDataInFile(a.Stream(), offset, file.Size, file.Name);
  return TStoredRange{static_cast<std::int64_t>(offset), file.Size};
}

std::uint64_t TFormatTES3::ExtractedSize(TArchiveState&, TFileRecord aFileRecord) const {
  return RecordOf<TBSFileTES3>(aFileRecord).Size;
}

void TFormatTES3::Iterate(TBSArchive& archive, TArchiveState& a, const TBSFileIterationProc& aProc,
                          bool parallel) const {
  const auto& files = a.fFilesTES3;
  const auto visit = [&](std::size_t i) {
    return aProc(archive, files[i].Name, TFileRecord(&files[i]), nullptr);
  };
  if (parallel) {
    // Visits may run at the same time here, so aProc must allow for that.
    ParallelFor(files.size(), visit);
    return;
  }
  for (std::size_t i = 0; i < files.size(); ++i)
    if (visit(i)) return;
}

void TFormatTES3::Survey(const TArchiveState& a, TTableSurvey& survey) const {
  const auto dataStart = static_cast<std::uint64_t>(a.fDataOffset);
  survey.Pieces.SetDataArea(dataStart);
  const auto& files = a.fFilesTES3;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TFileRecord record(&files[i]);
    survey.Fault(record,
                 HashMismatch("hash", files[i].Hash, HashTES3(StoredNameBytes(files[i].Name)), 16));
    // Equal hashes are reported too, though IsAscending accepts them.
    if (i > 0 && files[i].Hash <= files[i - 1].Hash)
      survey.Fault(record, OutOfHashOrder("file", files[i].Hash, files[i - 1].Name));
    survey.Pieces.Add(record, nullptr, -1, dataStart + files[i].Offset, files[i].Size);
  }
}

}  // namespace vesk
