/*
 * Cuts each DDS file into chunks along its mip levels and stores them one by one, with the
 * texture's shape in the record. Layout asks the callback for each shape and reserves table space
 * for the chunks it implies. Plan later cuts the real file, Compress packs the pieces, and Commit
 * claims reserved records and writes the chunks. CheckFilled then demands that the table came out
 * exactly as large as reserved, because the data already lies behind it. Extract goes the other
 * way, putting a rebuilt header before the joined chunks.
 */
#include "archive/FormatFO4DDS.h"

#include <algorithm>
#include <optional>

#include "archive/Codecs.h"
#include "archive/DDS.h"

namespace vesk {
namespace {

// Cuts the pixel data after the header into the texture's chunks, as pieces of the file.
void PlanChunks(const TArchiveState& a, TPreparedFile& prepared) {
  const TDDSTexture& texture = prepared.Texture;
  const std::span<const std::uint8_t> data = prepared.Data;
  const std::int32_t count = GetTexChunkCount(a, {texture.Width, texture.Height, texture.NumMips});
  prepared.Pieces.resize(static_cast<std::size_t>(count));
  // Say the pixels start at 128, the top mip takes 4096 bytes, the file has 5588 and there are
  // three chunks. The first two take 4096 and 1024 bytes; the last needs at least 256 and takes
  // the remaining 340, which hold all the smaller mips.
  std::size_t position = texture.DataOffset;
  std::uint32_t mipSize = texture.TopMipSize;
  for (std::size_t i = 0; i < prepared.Pieces.size(); ++i) {
    // Position is compared with the size first, as the unsigned subtraction after it would wrap if
    // position were larger.
    const bool last = i + 1 == prepared.Pieces.size();
    // The last chunk holds at least its first mip level, as every other chunk holds its own.
    if (position > data.size() || mipSize > data.size() - position)
      throw EBSArchiveError("DDS file is shorter than its mip levels: " + prepared.FileName);
    const std::size_t length = last ? data.size() - position : mipSize;
    prepared.Pieces[i].Data = data.subspan(position, length);
    position += length;
    // The next mip has half the width and half the height, so a quarter of the bytes.
    mipSize /= 4;
  }
}

// Writes one chunk at the end of the archive, or points it at an identical stored one.
void StoreChunk(TArchiveState& a, TAddPiece& chunk, TBSTexChunkRec& record) {
  record.Size = static_cast<std::uint32_t>(chunk.Data.size());
  // On a match the chunk is done: no bytes are written and the stream stays where it is.
  if (a.FindSharedData(record.Size, chunk.DigestPtr(), record)) return;
  if (a.fCompress && !chunk.Packed)  // judged stored when prepared, yet not found now
    CompressZLib(chunk.Data, chunk.Packed.emplace());
  auto& s = a.Stream();
  // Read before the write, which moves the stream on.
  record.Offset = s.Position();
  // With compression on, Packed is filled by now, either when prepared or just above; with it off,
  // the first test keeps it from being read.
  if (a.fCompress && chunk.Packed->size() <= UINT32_MAX) {
    s.WriteBytes(*chunk.Packed);
    record.PackedSize = static_cast<std::uint32_t>(chunk.Packed->size());
  } else {
    s.WriteBytes(chunk.Data);
  }
  a.RegisterSharedData(record.Size, chunk.DigestPtr(), record);
}

std::uint64_t PixelBytes(const TBSFileFO4& record) {
  // Summed in 64 bits, since a record read from an archive can have 255 chunks with 32-bit sizes.
  std::uint64_t size = 0;
  for (const TBSTexChunkRec& chunk : record.TexChunks) size += chunk.Size;
  return size;
}

// The rebuilt header and every chunk.
std::uint64_t ExtractedTextureSize(const TBSFileFO4& record) {
  return RebuiltDDSHeaderSize(record.DXGIFormat) + PixelBytes(record);
}

std::int64_t FilledTableSize(const TArchiveState& a) {
  // Counts one record for the texture and one of equal size for each chunk, so a texture of three
  // chunks takes four. Layout reserves by the same formula.
  std::int64_t size = kBA2HeaderSize;
  for (const TBSFileFO4& record : a.fFilesFO4)
    size += kBA2TextureRecordSize * (1 + static_cast<std::int64_t>(record.TexChunks.size()));
  return size;
}

}  // namespace

const TFormatFO4DDS& FormatFO4DDS() {
  static const TFormatFO4DDS kFormat(baFO4dds, kBA2Magic, 1, "Fallout 4 DDS");
  return kFormat;
}

// With a maximum of 4 and both side limits at 512, a 2048x2048 texture with 12 mips steps through
// sides 2048, 1024 and 512 and gets 4 chunks; a 1024x1024 one stops at side 256 with 3. The count
// is at least 1, and beyond that never exceeds the number of mips, so each chunk has a mip of its
// own.
std::int32_t GetTexChunkCount(const TArchiveState& a, const TDDSInfo& aInfo) {
  std::int32_t count = 1;
  std::int32_t width = aInfo.Width;
  std::int32_t height = aInfo.Height;
  while (count < aInfo.MipMaps && count < a.fMaxChunkCount && width >= a.fSingleMipChunkX &&
         height >= a.fSingleMipChunkY) {
    ++count;
    width /= 2;
    height /= 2;
  }
  return count;
}

void TFormatFO4DDS::Layout(TBSArchive& archive, TArchiveState& a,
                           std::vector<std::string>& aFilesList) const {
  ReserveSlots(a, kBA2Textures, aFilesList.size());
  RefuseSameNameKeys(aFilesList);
  // Without the shapes the chunk counts are unknown, and so is the place where the data may begin.
  if (!a.fDDSInfoProc) throw EBSArchiveError("DDS archive requires DDS file information callback");
  std::int64_t offset = kBA2HeaderSize;
  for (const std::string& entry : aFilesList) {
    TDDSInfo info;
    a.fDDSInfoProc(archive, entry, info);
    offset += kBA2TextureRecordSize * (1 + GetTexChunkCount(a, info));
  }
  a.fDataOffset = offset;
  // Takes the files' own records off the total, leaving those for chunks. Two files with 3 and 1
  // chunks reserve 6 records, of which 4 are free for chunks.
  a.fFreeChunkRecords = (offset - kBA2HeaderSize) / kBA2TextureRecordSize - std::ssize(aFilesList);
}

// Refuses a texture whose chunks would leave the remaining slots less than one chunk record
// each: the record table must fit the space reserved from the files' shapes at creation.
void TFormatFO4DDS::ReserveChunks(TArchiveState& a, std::size_t count, std::string_view aFileName) {
  // The slots still open once this texture has taken its own. With 10 free chunk records and 3
  // slots, none taken, two stay open, so this texture may use up to 8.
  const auto slotsAfter =
      static_cast<std::int64_t>(a.fFilesFO4.size() - a.fHeaderFO4.FileCount - 1);
  if (static_cast<std::int64_t>(count) + slotsAfter > a.fFreeChunkRecords)
    throw EBSArchiveError(
        "Texture has more chunks than were reserved for it (the file changed after it was "
        "listed): " +
        std::string(aFileName));
  // Reached only when the chunks fit, so a refused texture uses up none of the reserve.
  a.fFreeChunkRecords -= static_cast<std::int64_t>(count);
}

void TFormatFO4DDS::Plan(const TArchiveState& a, TPreparedFile& prepared) const {
  // An error is kept in the prepared file and thrown by Commit, so it surfaces when the file's
  // turn to be added comes.
  try {
    prepared.Texture = InspectDDS(prepared.Data, prepared.FileName);
    PlanChunks(a, prepared);
  } catch (const EBSArchiveError&) {
    // PlanChunks may have failed halfway, and half a plan must not be compressed.
    prepared.Pieces.clear();
    prepared.Refusal = std::current_exception();
  }
}

void TFormatFO4DDS::Compress(const TArchiveState&, TPreparedFile& prepared) const {
  // The minimum size is 0, unlike for general archives, because StoreChunk expects a chunk of any
  // length to be compressed.
  PackPieces(prepared, 0, CompressZLib, kZLibDefaultLevel);
}

void TFormatFO4DDS::Commit(TArchiveState& a, TPreparedFile& prepared) const {
  const TBA2NameKey key = CheckedNameKey(prepared.FileName);
  CheckFreeSlot(a, prepared.FileName);
  // A refusal from Plan and one from ReserveChunks take the same path. The slot taken there has no
  // chunks, which is how CheckFilled recognises it.
  try {
    if (prepared.Refusal) std::rethrow_exception(prepared.Refusal);
    ReserveChunks(a, prepared.Pieces.size(), prepared.FileName);
  } catch (const EBSArchiveError&) {
    TakeSlot(a, prepared.FileName, key);  // a refused texture keeps its slot, so Save names it
    throw;
  }
  TBSFileFO4& record = TakeSlot(a, prepared.FileName, key);
  const TDDSTexture& texture = prepared.Texture;
  record.Height = texture.Height;
  record.Width = texture.Width;
  record.NumMips = texture.NumMips;
  record.DXGIFormat = texture.DXGIFormat;
  record.CubeMaps = texture.CubeMaps;
  // Sized once: the shared-data registry keeps pointers to these records.
  record.TexChunks.resize(prepared.Pieces.size());
  for (std::size_t i = 0; i < prepared.Pieces.size(); ++i) {
    TBSTexChunkRec& chunk = record.TexChunks[i];
    const bool last = i + 1 == prepared.Pieces.size();
    // Each chunk but the last covers one mip. Ten mips in three chunks give the ranges 0 to 0, 1
    // to 1 and 2 to 9.
    chunk.StartMip = static_cast<std::uint16_t>(i);
    chunk.EndMip = static_cast<std::uint16_t>(last ? texture.NumMips - 1 : i);
    StoreChunk(a, prepared.Pieces[i], chunk);
  }
}

void TFormatFO4DDS::CheckFilled(const TArchiveState& a) const {
  // A committed texture has at least one chunk, so an empty list marks a slot without data.
  for (const TBSFileFO4& record : a.fFilesFO4)
    if (record.TexChunks.empty()) ThrowNoData(record.Name);
  // ReserveChunks already stops a table that would grow too long; this catches one that is too
  // short and would leave a gap before the data. Only the totals are compared.
  if (FilledTableSize(a) != a.fDataOffset)
    throw EBSArchiveError(
        "Texture chunks do not fill the table space reserved at creation: a texture changed after "
        "it was listed");
}

void TFormatFO4DDS::WriteRecords(TArchiveState& a) const {
  auto& s = a.Stream();
  // Each texture's chunk records follow directly after its own, so the table can only be read from
  // front to back. ReadRecords must keep the same field order.
  for (const TBSFileFO4& record : a.fFilesFO4) {
    WriteNameKey(s, record);
    s.WriteByte(record.UnknownTex);
    s.WriteByte(static_cast<std::uint8_t>(record.TexChunks.size()));
    s.WriteWord(static_cast<std::uint16_t>(kBA2TextureRecordSize));
    s.WriteWord(record.Height);
    s.WriteWord(record.Width);
    s.WriteByte(record.NumMips);
    s.WriteByte(record.DXGIFormat);
    s.WriteWord(record.CubeMaps);
    for (const TBSTexChunkRec& chunk : record.TexChunks) {
      s.WriteInt64(chunk.Offset);
      s.WriteCardinal(chunk.PackedSize);
      s.WriteCardinal(chunk.Size);
      s.WriteWord(chunk.StartMip);
      s.WriteWord(chunk.EndMip);
      s.WriteCardinal(kFO4Sentinel);
    }
  }
}

void TFormatFO4DDS::ReadRecords(TArchiveState& a, std::uint32_t count) const {
  auto& s = a.Stream();
  // This covers the textures' own records only. The chunk records between them are checked per
  // texture below, once their number is known.
  CheckTableFits(s, count, kBA2TextureRecordSize, "file table runs past the end of the file");
  a.fFilesFO4.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    TBSFileFO4& record = a.fFilesFO4[i];
    ReadNameKey(s, record);
    record.UnknownTex = s.ReadByte();
    const std::uint8_t chunkCount = s.ReadByte();
    s.ReadWord();  // chunk record size
    record.Height = s.ReadWord();
    record.Width = s.ReadWord();
    record.NumMips = s.ReadByte();
    record.DXGIFormat = s.ReadByte();
    record.CubeMaps = s.ReadWord();
    CheckTableFits(s, chunkCount, kBA2TextureRecordSize,
                   "chunk table of record " + std::to_string(i) + " runs past the end of the file");
    record.TexChunks.resize(chunkCount);
    for (TBSTexChunkRec& chunk : record.TexChunks) {
      chunk.Offset = s.ReadInt64();
      chunk.PackedSize = s.ReadCardinal();
      chunk.Size = s.ReadCardinal();
      chunk.StartMip = s.ReadWord();
      chunk.EndMip = s.ReadWord();
      s.ReadCardinal();  // sentinel
    }
  }
}

void TFormatFO4DDS::AddPieces(const TBSFileFO4& record, TStoredPieces& pieces) const {
  for (std::size_t i = 0; i < record.TexChunks.size(); ++i) {
    const TBSTexChunkRec& chunk = record.TexChunks[i];
    // The index tells the chunks of one texture apart, as they all carry the same record.
    pieces.Add(&record, nullptr, static_cast<std::int32_t>(i),
               static_cast<std::uint64_t>(chunk.Offset),
               chunk.PackedSize != 0 ? chunk.PackedSize : chunk.Size);
  }
}

std::uint64_t TFormatFO4DDS::ExtractedSize(TArchiveState& a, TFileRecord aFileRecord) const {
  return ExtractedTextureSize(OwnRecord(a, aFileRecord));
}

std::optional<std::uint64_t> TFormatFO4DDS::PackedSize(const TArchiveState& a,
                                                       TFileRecord aFileRecord) const {
  const auto& chunks = OwnRecord(a, aFileRecord).TexChunks;
  if (std::none_of(chunks.begin(), chunks.end(),
                   [](const TBSTexChunkRec& chunk) { return chunk.PackedSize != 0; }))
    return std::nullopt;
  // Raw chunks count with their plain size: one chunk packed to 100 bytes and one raw chunk of 50
  // give 150. If no chunk is packed the result is nullopt instead.
  std::uint64_t packed = 0;
  for (const TBSTexChunkRec& chunk : chunks)
    packed += chunk.PackedSize != 0 ? chunk.PackedSize : chunk.Size;
  return packed;
}

void TFormatFO4DDS::CheckChunksStored(const TArchiveState& a, const TBSFileFO4& record) const {
  const auto& chunks = record.TexChunks;
  std::uint64_t stored = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const TBSTexChunkRec& chunk = chunks[i];
    const std::uint64_t length =
        CheckStored(a.Stream(), chunk.Offset, chunk.PackedSize, chunk.Size, record.Name);
    // Equal chunks share one stored copy: count each copy once.
    const auto first = chunks.begin() + static_cast<std::ptrdiff_t>(i);
    // Chunks at offsets 1000, 5000 and 1000 with 200 stored bytes each add up to 400, not 600.
    if (std::none_of(chunks.begin(), first,
                     [&](const TBSTexChunkRec& c) { return c.Offset == chunk.Offset; }))
      stored += length;
  }
  // Distinct chunks of one texture never overlap, so together they fit the archive as well.
  if (stored > static_cast<std::uint64_t>(a.Stream().Size()))
    ThrowDamaged("chunks of " + record.Name + " hold more than the archive");
  // No texture added to an archive is larger (its DDS file was at most that long).
  if (kDDSHeaderSize + PixelBytes(record) > UINT32_MAX)
    ThrowDamaged("chunks of " + record.Name + " are larger than any texture");
}

std::span<const std::uint8_t> TFormatFO4DDS::Extract(const TArchiveState& a,
                                                     TFileRecord aFileRecord,
                                                     TExtractTarget& target) const {
  const TBSFileFO4& record = OwnRecord(a, aFileRecord);
  // Must come before the output is requested, as the chunk sizes from the archive decide how large
  // it gets.
  CheckChunksStored(a, record);
  const std::size_t size = ExtractedTextureSize(record);
  const auto data = target.Output(size).first(size);
  const TRebuiltDDSHeader header = RebuildDDSHeader(record);
  std::copy(header.begin(), header.end(), data.begin());
  // The header's length depends on the pixel format, so the chunks start at its actual size. It
  // has to agree with the size ExtractedTextureSize counted, or the chunks would not end where the
  // output does.
  std::size_t position = header.Size;
  for (const TBSTexChunkRec& chunk : record.TexChunks) {
    ReadStored(a, chunk.Offset, chunk.PackedSize, data.subspan(position, chunk.Size), target);
    position += chunk.Size;
  }
  return data;
}

}  // namespace vesk
