/*
 * Builds and reads archives whose record holds one whole file. On creation, Layout fixes where the
 * data begins, Commit appends each file's bytes from there and fills its record, and WriteRecords
 * puts the finished records into the space left for them. On reading, ReadRecords fills the same
 * records and Extract follows one to its data. Throughout, a PackedSize of 0 means the bytes are
 * stored raw.
 */
#include "archive/FormatFO4.h"

#include "archive/Codecs.h"

namespace vesk {

const TFormatFO4& FormatFO4() {
  static const TFormatFO4 kFormat(baFO4, kBA2Magic, 1, "Fallout 4 General");
  return kFormat;
}

void TFormatFO4::Layout(TBSArchive&, TArchiveState& a, std::vector<std::string>& aFilesList) const {
  ReserveSlots(a, kBA2General, aFilesList.size());
  RefuseSameNameKeys(aFilesList);
  // The table's size depends on the number of files alone, so data can be written before any
  // record is final. Ten files reserve 360 bytes after the header.
  a.fDataOffset =
      kBA2HeaderSize + kBA2GeneralRecordSize * static_cast<std::int64_t>(aFilesList.size());
}

void TFormatFO4::Compress(const TArchiveState&, TPreparedFile& prepared) const {
  PackPieces(prepared, kMinCompressedSize, CompressZLib, kZLibDefaultLevel);
}

void TFormatFO4::Commit(TArchiveState& a, TPreparedFile& prepared) const {
  const TBA2NameKey key = CheckedNameKey(prepared.FileName);
  CheckFreeSlot(a, prepared.FileName);
  TAddPiece& piece = prepared.Pieces.front();
  const std::uint32_t size = piece.Size();
  TBSFileFO4& record = TakeSlot(a, prepared.FileName, key);
  auto& s = a.Stream();
  record.Unknown = kFO4RecordUnknown;
  record.Offset = s.Position();
  record.Size = size;
  // On a match the bytes are already in the archive, so nothing is written.
  if (a.FindSharedData(size, piece.DigestPtr(), record)) return;

  if (a.fCompress && size >= kMinCompressedSize && !piece.Packed) {
    piece.Stored = false;  // judged stored when prepared, yet not found now
    Compress(a, prepared);
  }
  // A stream exactly as long as the data is stored raw; a longer one stays.
  if (piece.Packed && piece.Packed->size() != size && piece.Packed->size() <= UINT32_MAX) {
    // PackedSize is a 32-bit field, hence the limit above; a longer stream falls back to the raw
    // data.
    s.WriteBytes(*piece.Packed);
    record.PackedSize = static_cast<std::uint32_t>(piece.Packed->size());
  } else {
    WritePiece(s, piece);
  }
  // Registered last, when the record holds its final offset and sizes for a later equal file to
  // share.
  a.RegisterSharedData(size, piece.DigestPtr(), record);
}

void TFormatFO4::CheckFilled(const TArchiveState& a) const {
  // Data starts behind the header and the table, so an offset of 0 can only be a slot that Commit
  // has not filled.
  for (const TBSFileFO4& record : a.fFilesFO4)
    if (record.Offset == 0) ThrowNoData(record.Name);
}

void TFormatFO4::WriteRecords(TArchiveState& a) const {
  auto& s = a.Stream();
  for (const TBSFileFO4& record : a.fFilesFO4) {
    WriteNameKey(s, record);
    s.WriteCardinal(record.Unknown);
    s.WriteInt64(record.Offset);
    s.WriteCardinal(record.PackedSize);
    s.WriteCardinal(record.Size);
    s.WriteCardinal(kFO4Sentinel);
  }
}

void TFormatFO4::ReadRecords(TArchiveState& a, std::uint32_t count) const {
  auto& s = a.Stream();
  // Checked before the resize, so a damaged count is refused instead of allocating records for it.
  CheckTableFits(s, count, kBA2GeneralRecordSize, "file table runs past the end of the file");
  a.fFilesFO4.resize(count);
  for (TBSFileFO4& record : a.fFilesFO4) {
    ReadNameKey(s, record);
    record.Unknown = s.ReadCardinal();
    record.Offset = s.ReadInt64();
    record.PackedSize = s.ReadCardinal();
    record.Size = s.ReadCardinal();
    s.ReadCardinal();  // sentinel
  }
}

void TFormatFO4::AddPieces(const TBSFileFO4& record, TStoredPieces& pieces) const {
  // The length is what the data takes in the archive: 300 bytes packed to 100 count as 100. The -1
  // stands where a texture passes its chunk number.
  pieces.Add(&record, nullptr, -1, static_cast<std::uint64_t>(record.Offset),
             record.PackedSize != 0 ? record.PackedSize : record.Size);
}

std::span<const std::uint8_t> TFormatFO4::Extract(const TArchiveState& a, TFileRecord aFileRecord,
                                                  TExtractTarget& target) const {
  const TBSFileFO4& record = OwnRecord(a, aFileRecord);
  // The record comes from the archive, so its range is checked before Size decides how much output
  // to ask for.
  CheckStored(a.Stream(), record.Offset, record.PackedSize, record.Size, record.Name);
  const auto data = target.Output(record.Size).first(record.Size);
  ReadStored(a, record.Offset, record.PackedSize, data, target);
  return data;
}

std::optional<TStoredRange> TFormatFO4::StoredAsIs(const TArchiveState& a,
                                                   TFileRecord aFileRecord) const {
  const TBSFileFO4& record = OwnRecord(a, aFileRecord);
  if (record.PackedSize != 0) return std::nullopt;  // decoded: Extract checks it itself
  CheckStored(a.Stream(), record.Offset, record.PackedSize, record.Size, record.Name);
  return TStoredRange{record.Offset, record.Size};
}

std::uint64_t TFormatFO4::ExtractedSize(TArchiveState& a, TFileRecord aFileRecord) const {
  return OwnRecord(a, aFileRecord).Size;
}

std::optional<std::uint64_t> TFormatFO4::PackedSize(const TArchiveState& a,
                                                    TFileRecord aFileRecord) const {
  const TBSFileFO4& record = OwnRecord(a, aFileRecord);
  if (record.PackedSize == 0) return std::nullopt;
  return record.PackedSize;
}

}  // namespace vesk
