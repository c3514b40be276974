/*
 * Builds, writes and reads the tables of BSA versions 103 to 105 and finds, extracts and checks
 * the files they list. Writing runs in a fixed order: Layout sorts the names by hash, fills the
 * tables in TArchiveState and reckons where the data begins; Commit then appends one file's data
 * and sets its Offset and Size; Save goes back to the start and writes the finished tables. Load
 * fills the same tables from a stream. Lookups go by the two hashes of a name, and fSortedTables
 * tells them whether the tables may be binary-searched. Version picks the codec and the width of
 * the folder records.
 */
#include "archive/FormatTES4.h"

#include <algorithm>

#include "archive/BSArchive.h"
#include "archive/Codecs.h"
#include "archive/GameInflate.h"
#include "archive/Hashes.h"
#include "archive/ParallelFor.h"
#include "archive/StoredName.h"
#include "archive/TableSurvey.h"
#include "platform/CodePage.h"

namespace vesk {
namespace {

// One less than for file names: the length byte of a folder name counts the terminator too, so 254
// + 1 just fits in 255.
constexpr std::size_t kMaxFolderNameLength = 254;
constexpr std::size_t kMaxFileNameLength = 255;
// An embedded name has a length byte but no terminator, so the byte's full range is usable.
constexpr std::size_t kMaxEmbeddedNameLength = 255;
// A record keeps the toggle bit in its size field, so a block's length must stay below that bit or
// it would read as the toggle.
constexpr std::uint64_t kBlockLimit = kTES4CompressionToggle;

// The widths match what Save writes: hash 8, count 4 and offset 4 make 16 bytes, while version 105
// adds a 4-byte field and widens the offset to 8, which makes 24.
std::uint32_t FolderRecordSize(std::uint32_t version) {
  return version == 105 ? kSSEFolderRecordSize : kTES4FolderRecordSize;
}

// One list entry while the tables are laid out; parts are lowered code-page bytes.
struct TLayoutEntry {
  // Worked out from the lowered parts below, so names that differ in ASCII case get equal keys.
  THashPair Key;
  std::size_t Index;  // position in the caller's list: orders entries of equal keys
  // The caller's spelling, kept for error texts and for handing the list back in hash order.
  std::string Entry;
  std::string Folder;
  std::string File;
};

// Expects the extension lowered and with its dot. Layout ORs the results of all names together, so
// one file of a kind is enough to set its bits.
std::uint32_t FileKindFlags(std::string_view ext) {
  static constexpr std::pair<std::string_view, std::uint32_t> kTable[] = {
      {".nif", 0x1},  {".dds", 0x2},  {".xml", 0x104}, {".wav", 0x8},  {".fuz", 0x8},
      {".mp3", 0x10}, {".ogg", 0x10}, {".txt", 0x20},  {".htm", 0x20}, {".bat", 0x20},
      {".scc", 0x20}, {".spt", 0x40}, {".fnt", 0x80},  {".tex", 0x80}};
  for (const auto& [extension, bits] : kTable)
    if (ext == extension) return bits;
  // Unlisted extensions land here, and so do names without an extension.
  return 0x100;
}

// Split at "\" and lowered on the text, converted after: a double-byte character may hold a
// "\" byte or one in 'A'-'Z' (never a '.', so the extension may be split off the bytes).
TLayoutEntry MakeLayoutEntry(std::string entry, std::size_t index, std::uint32_t& fileFlags) {
  const std::string lowered = LowerAscii(entry);
  const TSplitPath path = SplitFolder(lowered);
  // Position is 0 when there is no separator at all; "\a.nif" gives 1 with an empty folder and is
  // caught by the next test.
  if (path.Position == 0) ThrowMissingFolderPart(entry);
  if (path.First.empty()) throw EBSArchiveError("File has an empty folder part: " + entry);
  CheckStoredName(entry);
  // ASCII text has the same bytes in the code page, so the conversion is skipped for it.
  const bool ascii = platform::IsAscii(lowered);
  std::string folder = ascii ? std::string(path.First) : ToArchiveName(path.First, entry);
  if (folder.size() > kMaxFolderNameLength)
    throw EBSArchiveError("Folder name is longer than 254 characters: " + entry);
  std::string file = ascii ? std::string(path.Second) : ToArchiveName(path.Second, entry);
  // Names are read back up to their terminator, at most 255 bytes.
  if (file.size() > kMaxFileNameLength)
    throw EBSArchiveError("File name is longer than 255 characters: " + entry);
  const TSplitPath name = SplitExtension(file);
  fileFlags |= FileKindFlags(name.Second);
  // The folder is hashed whole, with no extension split off, so a dot in it is an ordinary
  // character. The key has to be ready before the return moves `file`, because `name` only holds
  // views into it.
  const THashPair key{HashTES4(folder, {}), HashTES4(name.First, name.Second)};
  return {key, index, std::move(entry), std::move(folder), std::move(file)};
}

// Compares hashes, not names: lookups see nothing else, so two different names with equal hashes
// clash just as a repeated name does.
bool SameKey(const TLayoutEntry& x, const TLayoutEntry& y) {
  return x.Key.DirHash == y.Key.DirHash && x.Key.FileHash == y.Key.FileHash;
}

// Index settles ties, since std::sort does not keep the order of equal elements; a clash is thus
// reported with the earlier list entry first.
bool KeyLess(const TLayoutEntry& x, const TLayoutEntry& y) {
  if (x.Key.DirHash != y.Key.DirHash) return x.Key.DirHash < y.Key.DirHash;
  if (x.Key.FileHash != y.Key.FileHash) return x.Key.FileHash < y.Key.FileHash;
  return x.Index < y.Index;
}

// The entries in hash order, with the kind flags of their extensions; refuses names the archive
// cannot hold or tell apart.
std::vector<TLayoutEntry> SortedEntries(std::span<const std::string> aFilesList,
                                        std::uint32_t& fileFlags) {
  std::vector<TLayoutEntry> entries;
  entries.reserve(aFilesList.size());
  for (std::size_t i = 0; i < aFilesList.size(); ++i)
    entries.push_back(MakeLayoutEntry(aFilesList[i], i, fileFlags));
  std::sort(entries.begin(), entries.end(), KeyLess);
  // Sorting has put equal keys side by side, so comparing neighbours finds every clash.
  const auto same = std::adjacent_find(entries.begin(), entries.end(), SameKey);
  if (same != entries.end()) ThrowSameNameHash(same->Entry, std::next(same)->Entry);
  return entries;
}

// Forms folders from runs of equal folder hash and returns each folder's name length on disk.
std::vector<std::size_t> BuildFolders(TArchiveState& a, const std::vector<TLayoutEntry>& entries) {
  auto& header = a.fHeaderTES4;
  std::vector<std::size_t> nameLengths;
  std::uint64_t current = 0;
  for (const TLayoutEntry& entry : entries) {
    // `current` starts at 0, which is also a possible hash value; the empty test opens the first
    // folder whatever its hash is.
    if (a.fFoldersTES4.empty() || entry.Key.DirHash != current) {
      current = entry.Key.DirHash;
      a.fFoldersTES4.push_back({current, 0, 0, 0, platform::FromAnsi(entry.Folder), {}});
      // Taken from the code-page bytes, because the folder's Name now holds converted text whose
      // length may differ from what goes to disk.
      nameLengths.push_back(entry.Folder.size());
      // The 1 is the terminator; the length byte is not part of this total but is counted in
      // Layout.
      header.FolderNamesLength += static_cast<std::uint32_t>(entry.Folder.size() + 1);
    }
    TBSFolderTES4& folder = a.fFoldersTES4.back();
    folder.Files.push_back({entry.Key.FileHash, 0, 0, platform::FromAnsi(entry.File)});
    ++folder.FileCount;
    ++header.FileCount;
    header.FileNamesLength += static_cast<std::uint32_t>(entry.File.size() + 1);
  }
  header.FolderCount = static_cast<std::uint32_t>(a.fFoldersTES4.size());
  return nameLengths;
}

// Exactly one of the archive's default and the record's toggle bit says "compressed".
bool IsCompressed(std::uint32_t archiveFlags, const TBSFileTES4& file) {
  // With the archive's flag set, a clear toggle means compressed and a set one means stored; with
  // the flag clear it is the other way round.
  return ((archiveFlags & kTES4CompressedFlag) != 0) != ((file.Size & kTES4CompressionToggle) != 0);
}

bool HashesAscend(const std::vector<TBSFileTES4>& files) {
  // Equal neighbours pass: lower_bound only needs an order that does not fall.
  return std::is_sorted(files.begin(), files.end(),
                        [](const TBSFileTES4& x, const TBSFileTES4& y) { return x.Hash < y.Hash; });
}

// Whether the lookups may binary-search: folders, and each folder's files, in hash order.
bool TablesAscend(const std::vector<TBSFolderTES4>& folders) {
  const bool foldersAscend = std::is_sorted(
      folders.begin(), folders.end(),
      [](const TBSFolderTES4& x, const TBSFolderTES4& y) { return x.Hash < y.Hash; });
  return foldersAscend && std::all_of(folders.begin(), folders.end(),
                                      [](const TBSFolderTES4& f) { return HashesAscend(f.Files); });
}

}  // namespace

bool TBSFileTES4::Compressed(const TBSArchive& aArchive) const {
  return IsCompressed(aArchive.ArchiveFlags(), *this);
}

// The three formats are built on the first call and live until the program ends, so the returned
// reference stays valid. Any type other than the first two yields the Skyrim SE format.
const TFormatTES4& FormatTES4(TBSArchiveType aType) {
  static const TFormatTES4 kOblivion(baTES4, MakeMagic("BSA\0"), 103, "Oblivion");
  static const TFormatTES4 kFallout3(baFO3, MakeMagic("BSA\0"), 104,
                                     "Fallout 3, New Vegas, Skyrim LE");
  static const TFormatTES4 kSkyrimSE(baSSE, MakeMagic("BSA\0"), 105, "Skyrim Special Edition");
  return aType == baTES4 ? kOblivion : aType == baFO3 ? kFallout3 : kSkyrimSE;
}

// Runs the sort that Layout starts with and drops the result, so bad names throw here with the
// same errors and no archive state is touched.
void TFormatTES4::CheckNames(std::span<const std::string> aNames) const {
  std::uint32_t fileFlags = 0;
  SortedEntries(aNames, fileFlags);
}

// Must come before the first Commit, which looks its record up in these tables and writes behind
// the space reserved for them.
void TFormatTES4::Layout(TBSArchive&, TArchiveState& a,
                         std::vector<std::string>& aFilesList) const {
  auto& header = a.fHeaderTES4;
  header = {};
  header.FoldersOffset = kTES4HeaderSize;
  header.Flags = Version == 103 ? 0x703 : 0x3;

  const std::vector<TLayoutEntry> entries = SortedEntries(aFilesList, header.FileFlags);
  // The caller's list leaves in table order, with its own spelling. Overwriting it is possible
  // because the entries hold copies.
  for (std::size_t i = 0; i < entries.size(); ++i) aFilesList[i] = entries[i].Entry;

  const std::vector<std::size_t> nameLengths = BuildFolders(a, entries);
  // The file name table is counted from the start although Save writes it after the folder blocks.
  // Every folder Offset is therefore its block's position plus FileNamesLength, and the sum after
  // the last folder is the end of all tables.
  std::int64_t size = kTES4HeaderSize +
                      std::int64_t{header.FolderCount} * FolderRecordSize(Version) +
                      header.FileNamesLength;
  for (std::size_t i = 0; i < a.fFoldersTES4.size(); ++i) {
    a.fFoldersTES4[i].Offset = size;
    // The 2 covers the length byte and the terminator: "meshes" with two files of 16 bytes each
    // takes 6 + 2 + 32 = 40 bytes.
    size += static_cast<std::int64_t>(nameLengths[i] + 2 +
                                      kTES4FileRecordSize * a.fFoldersTES4[i].Files.size());
  }
  a.fDataOffset = size;
  // Holds because the folders were built from sorted entries; Commit's own lookups already rely on
  // it.
  a.fSortedTables = true;

  // Has to precede the test for 0x2: in version 105, .dds files next to unlisted kinds give 0x102,
  // which becomes 0x2 here and passes that test.
  if (Version == 105) header.FileFlags &= ~0x100u;
  if (header.FileFlags == 0x2) header.Flags |= 0x100;
  if (header.FileFlags & 0x1) header.Flags |= 0x80;
  if (header.FileFlags & 0x8) header.Flags |= 0x10;
  // 0xA4 is 0x80, 0x20 and 0x4, so in version 103 an .xml file keeps just 0x100 of its 0x104.
  if (Version == 103) header.FileFlags &= ~0xA4u;
  if (a.fCompress) header.Flags |= kTES4CompressedFlag;
}

// Commit repeats the kMinCompressedSize test and then reads piece.Packed, so the threshold must be
// the same in both places.
void TFormatTES4::Compress(const TArchiveState&, TPreparedFile& prepared) const {
  if (Version == 105)
    PackPieces(prepared, kMinCompressedSize, CompressLZ4, kLZ4Level);
  else
    PackPieces(prepared, kMinCompressedSize, CompressZLib, kZLibDefaultLevel);
}

// Takes one file through lookup, sharing, packing and the size checks before the first byte is
// written, so a refused file leaves the stream where it was.
void TFormatTES4::Commit(TArchiveState& a, TPreparedFile& prepared) const {
  const auto location = FindRecordTES4(a, prepared.FileName);
  if (!location) ThrowNotInFilesTable(prepared.FileName);
  const TBSFolderTES4& folder = a.fFoldersTES4[location->Folder];
  TBSFileTES4& file = a.fFoldersTES4[location->Folder].Files[location->File];
  TAddPiece& piece = prepared.Pieces.front();
  const std::uint32_t size = piece.Size();
  // When an equal size and digest were registered by an earlier Commit, no second copy is written
  // for this file.
  if (a.FindSharedData(size, piece.DigestPtr(), file)) return;

  const bool compress = a.fCompress && size >= kMinCompressedSize;  // never for bytes on disk
  if (compress && !piece.Packed) {  // judged stored when prepared, yet not found now
    piece.Stored = false;
    Compress(a, prepared);
  }
  // Converted here just to learn the length on disk; the write below starts from the text again.
  const std::string embedded = EmbedsNames(a) ? ToArchiveName(folder.Name + "\\" + file.Name) : "";
  if (embedded.size() > kMaxEmbeddedNameLength)
    throw EBSArchiveError("File path is longer than 255 characters: " + prepared.FileName);
  // All that the record's size covers: with a 12-byte embedded name and 1000 packed bytes, 13 +
  // 1004 = 1017.
  const std::uint64_t block =
      (EmbedsNames(a) ? embedded.size() + 1 : 0) + (compress ? piece.Packed->size() + 4 : size);
  if (block >= kBlockLimit)
    throw EBSArchiveError("File is too large for the archive (1 GiB or more): " +
                          prepared.FileName);
  auto& stream = a.Stream();
  const std::int64_t offset = stream.Position();
  // Save stores offsets in 32 bits, so the end of the block is checked, not merely its start.
  if (static_cast<std::uint64_t>(offset) + block > kBSADataLimit)
    ThrowDataPast4GiB(prepared.FileName);

  // Points at the embedded name if there is one; LocateStoredData steps over it when reading.
  file.Offset = offset;
  if (EmbedsNames(a)) stream.WriteStringLen(folder.Name + "\\" + file.Name, false);
  if (compress) {
    // The unpacked size leads the packed bytes, and UnpackedSize reads it back. Stored files have
    // no such field.
    stream.WriteCardinal(size);
    stream.WriteBytes(*piece.Packed);
  } else {
    WritePiece(stream, piece);
  }
  // Measured from the stream, so it includes the embedded name and the size field.
  file.Size = static_cast<std::uint32_t>(stream.Position() - offset);
  // A file too small to pack in a compressed archive must differ from the default, or a reader
  // would try to decode its raw bytes.
  if (a.fCompress && !compress) file.Size |= kTES4CompressionToggle;
  // Comes last, so that what is registered already has its final Offset and Size, toggle included.
  a.RegisterSharedData(size, piece.DigestPtr(), file);
}

void TFormatTES4::Save(TArchiveState& a) const {
  // Offset is 0 from Layout until Commit sets it, and no data can start at 0, where the header
  // lies. Checking first means a missing file is reported before any table is written.
  for (const TBSFolderTES4& folder : a.fFoldersTES4)
    for (const TBSFileTES4& file : folder.Files)
      if (file.Offset == 0) ThrowNoData(folder.Name + "\\" + file.Name);

  auto& s = a.Stream();
  const auto& h = a.fHeaderTES4;
  // The tables go into the space Layout reserved in front of the data; they must take exactly the
  // bytes counted there, or they would run into the first block.
  s.Seek(0);
  s.WriteCardinal(a.fMagic);
  s.WriteCardinal(a.fVersion);
  for (std::uint32_t value : {h.FoldersOffset, h.Flags, h.FolderCount, h.FileCount,
                              h.FolderNamesLength, h.FileNamesLength, h.FileFlags})
    s.WriteCardinal(value);
  for (const TBSFolderTES4& folder : a.fFoldersTES4) {
    s.WriteUInt64(folder.Hash);
    s.WriteCardinal(folder.FileCount);
    // The branch has to match FolderRecordSize and the one in Load.
    if (Version == 105) {
      s.WriteCardinal(folder.Unk32);
      s.WriteInt64(folder.Offset);
    } else {
      // This is a place in the tables, not in the data.
      s.WriteCardinal(static_cast<std::uint32_t>(folder.Offset));
    }
  }
  for (const TBSFolderTES4& folder : a.fFoldersTES4) {
    s.WriteStringLen(folder.Name, true);
    for (const TBSFileTES4& file : folder.Files) {
      s.WriteUInt64(file.Hash);
      s.WriteCardinal(file.Size);
      s.WriteCardinal(static_cast<std::uint32_t>(file.Offset));
    }
  }
  // The names carry no reference to their records. Order alone ties them together, so this loop
  // must run through folders and files just as the one above does.
  for (const TBSFolderTES4& folder : a.fFoldersTES4)
    for (const TBSFileTES4& file : folder.Files) s.WriteStringTerm(file.Name);
}

// Expects the stream right after the magic and the version, the two values Save writes before
// these fields.
void TFormatTES4::Load(TArchiveState& a) const {
  auto& s = a.Stream();
  auto& h = a.fHeaderTES4;
  for (std::uint32_t* field : {&h.FoldersOffset, &h.Flags, &h.FolderCount, &h.FileCount,
                               &h.FolderNamesLength, &h.FileNamesLength, &h.FileFlags})
    *field = s.ReadCardinal();
  s.Seek(h.FoldersOffset);
  // Compares the count with the stream before it sizes the vector, so a damaged one does not lead
  // to a huge allocation.
  CheckTableFits(s, h.FolderCount, FolderRecordSize(Version), "folder count");
  a.fFoldersTES4.resize(h.FolderCount);
  for (TBSFolderTES4& folder : a.fFoldersTES4) {
    folder.Hash = s.ReadUInt64();
    folder.FileCount = s.ReadCardinal();
    if (Version == 105) {
      folder.Unk32 = s.ReadCardinal();
      folder.Offset = s.ReadInt64();
    } else {
      folder.Offset = s.ReadCardinal();
    }
  }
  // The folder blocks are read one after another; the folder offsets are kept but not followed.
  for (TBSFolderTES4& folder : a.fFoldersTES4) {
    folder.Name = s.ReadStringLen(true);
    CheckTableFits(s, folder.FileCount, kTES4FileRecordSize, "file count of folder " + folder.Name);
    folder.Files.resize(folder.FileCount);
    for (TBSFileTES4& file : folder.Files) {
      file.Hash = s.ReadUInt64();
      // Kept raw, toggle bit included, since IsCompressed needs it.
      file.Size = s.ReadCardinal();
      file.Offset = s.ReadCardinal();
    }
  }
  for (TBSFolderTES4& folder : a.fFoldersTES4)
    for (TBSFileTES4& file : folder.Files) file.Name = s.ReadStringTerm();
  // The names are the last table, so the data area starts where they end.
  a.fDataOffset = s.Position();
  a.fSortedTables = TablesAscend(a.fFoldersTES4);
}

// Reads through `readAt`, so that Extract can read by position and ExtractedSize through the
// stream's buffer. For a compressed file, the Length returned still includes the 4-byte size
// field.
TFormatTES4::TStoredBlock TFormatTES4::LocateStoredData(const TArchiveState& a,
                                                        const TBSFileTES4& file,
                                                        const TReadAt& readAt) const {
  const auto& s = a.Stream();
  std::int64_t offset = file.Offset;
  std::uint64_t length = file.RawSize();
  // Runs before any read, so the name's length byte is known to lie in the file.
  CheckDataInFile(s, static_cast<std::uint64_t>(offset), length, file.Name);
  // An empty block holds neither a name nor a size field, whatever the flags say.
  if (EmbedsNames(a) && length > 0) {
    std::uint8_t nameLength = 0;
    readAt(offset, {&nameLength, 1});
    // A name that exactly fills the block is accepted and leaves Length 0: a length byte of 12
    // needs a block of at least 13.
    if (std::uint64_t{nameLength} + 1 > length)
      ThrowDamaged("embedded name of " + file.Name + " is longer than its data");
    offset += nameLength + 1;
    length -= nameLength + 1;
  }
  return {offset, length, IsCompressed(a.fHeaderTES4.Flags, file)};
}

std::uint32_t TFormatTES4::UnpackedSize(const TBSFileTES4& file,
                                        std::span<const std::uint8_t> blockStart,
                                        std::uint64_t blockLength) const {
  // Both lengths matter: ExtractedSize passes just the first bytes of a block. The test also keeps
  // `blockLength - 4` below from wrapping round.
  if (blockLength < 4 || blockStart.size() < 4)
    ThrowDamaged("compressed data of " + file.Name + " is shorter than its size field");
  // Little-endian: the bytes 00 10 00 00 give 4096. Widening each byte first keeps the shift by 24
  // out of signed int.
  const std::uint32_t size = std::uint32_t{blockStart[0]} | std::uint32_t{blockStart[1]} << 8 |
                             std::uint32_t{blockStart[2]} << 16 |
                             std::uint32_t{blockStart[3]} << 24;
  CheckUnpackedSize(Version == 105 ? TCodec::cdLZ4 : TCodec::cdZLib, blockLength - 4, size,
                    file.Name);
  return size;
}

void TFormatTES4::Decompress(std::span<const std::uint8_t> packed, std::span<std::uint8_t> room,
                             std::size_t size, TExtractTarget& target) const {
  // `room` may be larger than the file. LZ4 is given the size separately, while the zlib path gets
  // a span cut to it.
  if (Version == 105) {
    DecompressLZ4(packed, room, size);
    return;
  }
  InflateAsTheGamesDo(packed, room.first(size), target);
}

std::span<const std::uint8_t> TFormatTES4::Extract(const TArchiveState& a, TFileRecord aFileRecord,
                                                   TExtractTarget& target) const {
  const TBSFileTES4& file = RecordOf<TBSFileTES4>(aFileRecord);
  const auto& s = a.Stream();
  const TStoredBlock block = LocateStoredData(
      a, file, [&](std::int64_t at, std::span<std::uint8_t> bytes) { s.ReadBufferAt(at, bytes); });
  // An empty block has no size field even if flagged compressed, and UnpackedSize would refuse it,
  // so it is returned as an empty file.
  if (!block.Compressed || block.Length == 0) {
    const auto data = target.Output(block.Length).first(block.Length);
    s.ReadBufferAt(block.Offset, data);
    return data;
  }
  const auto stored = target.Stored(block.Length);
  s.ReadBufferAt(block.Offset, stored);
  // `stored` keeps the size field in front; the packed stream begins 4 bytes in.
  const std::uint32_t size = UnpackedSize(file, stored, stored.size());
  const auto room = target.Output(size);
  const auto packed = stored.subspan(4);
  // Neither case reaches a decoder. A recorded size without any packed bytes is reported to the
  // target as a stream cut short, and the file comes out as zeros.
  if (size == 0 || packed.empty()) {
    if (size != 0) target.Tolerate(ZLibCutShort(0, 0, size));
    std::fill_n(room.begin(), size, std::uint8_t{0});
    return room.first(size);
  }
  Decompress(packed, room, size, target);
  return room.first(size);
}

std::optional<TStoredRange> TFormatTES4::StoredAsIs(const TArchiveState& a,
                                                    TFileRecord aFileRecord) const {
  const TBSFileTES4& file = RecordOf<TBSFileTES4>(aFileRecord);
  // A compressed file is decoded, and Extract locates it itself: not twice per file.
  if (IsCompressed(a.fHeaderTES4.Flags, file)) return std::nullopt;
  const auto& s = a.Stream();
  const TStoredBlock block = LocateStoredData(
      a, file, [&](std::int64_t at, std::span<std::uint8_t> bytes) { s.ReadBufferAt(at, bytes); });
  return TStoredRange{block.Offset, block.Length};
}

std::uint64_t TFormatTES4::ExtractedSize(TArchiveState& a, TFileRecord aFileRecord) const {
  const TBSFileTES4& file = RecordOf<TBSFileTES4>(aFileRecord);
  // Listing asks file after file: the stream's buffer serves neighbouring size fields from one
  // read.
  auto& s = a.Stream();
  // Moves the stream's position, which is why this method takes the state non-const while Extract
  // does not.
  const auto readAt = [&](std::int64_t at, std::span<std::uint8_t> bytes) {
    s.Seek(at);
    s.ReadBuffer(bytes.data(), bytes.size());
  };
  const TStoredBlock block = LocateStoredData(a, file, readAt);
  if (!block.Compressed || block.Length == 0) return block.Length;
  std::uint8_t sizeField[4] = {};
  // A block under 4 bytes is read no further than its end, so bytes of the next file never pass
  // for a size; UnpackedSize then refuses it.
  const std::size_t fieldLength = std::min<std::uint64_t>(block.Length, sizeof sizeField);
  readAt(block.Offset, {sizeField, fieldLength});
  return UnpackedSize(file, std::span<const std::uint8_t>(sizeField, fieldLength), block.Length);
}

std::optional<std::uint64_t> TFormatTES4::PackedSize(const TArchiveState& a,
                                                     TFileRecord aFileRecord) const {
  const TBSFileTES4& file = RecordOf<TBSFileTES4>(aFileRecord);
  if (!IsCompressed(a.fHeaderTES4.Flags, file)) return std::nullopt;
  // The whole block on disk, with the embedded name and the size field.
  return file.RawSize();
}

void TFormatTES4::Iterate(TBSArchive& archive, TArchiveState& a, const TBSFileIterationProc& aProc,
                          bool parallel) const {
  const auto& folders = a.fFoldersTES4;
  // The record handed out is a pointer into the tables, so it is valid only as long as their
  // vectors are not resized.
  const auto visit = [&](const TBSFolderTES4& folder, const TBSFileTES4& file) {
    return aProc(archive, folder.Name + "\\" + file.Name, TFileRecord(&file), &folder);
  };
  if (parallel) {
    // The procedure may run on several threads at once and in no fixed order. The inner loop's
    // result is returned to the outer one, so a stop in one folder can reach the others.
    ParallelFor(folders.size(), [&](std::size_t fi) {
      const TBSFolderTES4& folder = folders[fi];
      return ParallelFor(folder.Files.size(),
                         [&](std::size_t ki) { return visit(folder, folder.Files[ki]); });
    });
    return;
  }
  for (const TBSFolderTES4& folder : folders)
    for (const TBSFileTES4& file : folder.Files)
      if (visit(folder, file)) return;
}

void TFormatTES4::Survey(const TArchiveState& a, TTableSurvey& survey) const {
  survey.Pieces.SetDataArea(static_cast<std::uint64_t>(a.fDataOffset));
  const auto& folders = a.fFoldersTES4;
  for (std::size_t fi = 0; fi < folders.size(); ++fi) {
    const TBSFolderTES4& folder = folders[fi];
    // Hashes the name as its stored bytes, not its text. The folder's two texts are made once and
    // then held against each of its files.
    const std::string folderHash =
        HashMismatch("folder hash", folder.Hash, HashTES4(StoredNameBytes(folder.Name), {}), 16);
    const std::string folderOrder =
        fi > 0 && folder.Hash <= folders[fi - 1].Hash
            ? OutOfHashOrder("folder", folder.Hash, folders[fi - 1].Name)
            : std::string();
    for (std::size_t ki = 0; ki < folder.Files.size(); ++ki) {
      const TBSFileTES4& file = folder.Files[ki];
      const TFileRecord record(&file);
      survey.Fault(record, folderHash);
      survey.Fault(record, folderOrder);
      const std::string name = StoredNameBytes(file.Name);
      const TSplitPath split = SplitExtension(name);
      survey.Fault(record,
                   HashMismatch("file hash", file.Hash, HashTES4(split.First, split.Second), 16));
      if (ki > 0 && file.Hash <= folder.Files[ki - 1].Hash)
        survey.Fault(record, OutOfHashOrder("file", file.Hash, folder.Files[ki - 1].Name));
      survey.Pieces.Add(record, &folder, -1, static_cast<std::uint64_t>(file.Offset),
                        file.RawSize());
    }
  }
}

// The result points into the table itself; an empty record means the name is not there.
TFileRecord TFormatTES4::FindRecord(const TArchiveState& a, std::string_view aFileName) const {
  const auto location = FindRecordTES4(a, aFileName);
  if (!location) return {};
  return &a.fFoldersTES4[location->Folder].Files[location->File];
}

std::optional<TFormatTES4::TLocation> TFormatTES4::FindRecordTES4(
    const TArchiveState& a, std::string_view aFileName) const {
  // Split on the text, converted after, as the layout does.
  const TSplitPath path = SplitFolder(aFileName);
  if (path.Position == 0) ThrowMissingFolderPart(aFileName);
  // No lowering is needed before hashing, since HashTES4 lowers each byte itself.
  const TSplitPath name = SplitExtension(path.Second);
  const auto folderName = platform::TryToAnsi(path.First);
  const auto base = platform::TryToAnsi(name.First);
  const auto extension = platform::TryToAnsi(name.Second);
  if (!folderName || !base || !extension) return std::nullopt;  // such a name was never stored
  const std::uint64_t dirHash = HashTES4(*folderName, {});
  const std::uint64_t fileHash = HashTES4(*base, *extension);
  const auto& folders = a.fFoldersTES4;

  if (!a.fSortedTables) {
    // Tables out of hash order, from another writer: early stops would miss files, so every
    // record is looked at; the first match is the one a scan of sorted tables would give.
    for (std::size_t fi = 0; fi < folders.size(); ++fi) {
      // Goes on past a folder without a match, because further folders may carry the same hash.
      if (folders[fi].Hash != dirHash) continue;
      const auto& files = folders[fi].Files;
      for (std::size_t ki = 0; ki < files.size(); ++ki)
        if (files[ki].Hash == fileHash) return TLocation{fi, ki};
    }
    return std::nullopt;
  }
  auto folder =
      std::lower_bound(folders.begin(), folders.end(), dirHash,
                       [](const TBSFolderTES4& f, std::uint64_t h) { return f.Hash < h; });
  // Folders of equal hash are tried in turn, but the next one is reached only if all files here
  // hash below the wanted value. With files 5 and 9 and a wanted 7, the search lands on 9 and ends
  // with no result.
  for (; folder != folders.end() && folder->Hash == dirHash; ++folder) {
    const auto& files = folder->Files;
    auto file = std::lower_bound(files.begin(), files.end(), fileHash,
                                 [](const TBSFileTES4& f, std::uint64_t h) { return f.Hash < h; });
    if (file != files.end())
      return file->Hash == fileHash
                 ? std::optional(TLocation{static_cast<std::size_t>(folder - folders.begin()),
                                           static_cast<std::size_t>(file - files.begin())})
                 : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vesk
