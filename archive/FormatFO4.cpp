#include "archive/FormatFO4.h"

#include "archive/Codecs.h"

namespace vesk {
namespace {

constexpr std::int64_t kRecordSize = 36;
constexpr std::size_t kMinCompressedSize = 32;

bool AlreadyStored(const TArchiveState& a, std::uint32_t size, const TDigest* digest) {
  TBSFileFO4 probe;
  return a.FindSharedData(size, digest, probe);
}

}  // namespace

const TFormatFO4& FormatFO4() {
  static const TFormatFO4 kFormat(baFO4, kBA2Magic, 1, "Fallout 4 General");
  return kFormat;
}

void TFormatFO4::Layout(TBSArchive&, TArchiveState& a, std::vector<std::string>& aFilesList) const {
  ReserveSlots(a, kBA2General, aFilesList.size());
  a.fDataOffset = kBA2HeaderSize + kRecordSize * static_cast<std::int64_t>(aFilesList.size());
}

void TFormatFO4::Add(TArchiveState& a, const TAddRequest& request, TArchiveLock& lock) const {
  const TBA2NameKey key = CheckedNameKey(request.FileName);
  CheckFreeSlot(a, request.FileName);
  const auto size = static_cast<std::uint32_t>(request.Data.size());

  const bool compress =
      a.fCompress && size >= kMinCompressedSize && !AlreadyStored(a, size, request.Digest);
  std::vector<std::uint8_t> packed;
  if (compress) {
    TUnlockedScope unlocked(lock);  // compression touches nothing shared
    CompressZLib(request.Data, packed);
  }
  // Other threads may have taken the last slot, or stored the same content, meanwhile.
  CheckFreeSlot(a, request.FileName);
  TBSFileFO4& record = TakeSlot(a, request.FileName, key);
  auto& s = a.Stream();
  record.Unknown = kFO4RecordUnknown;
  record.Offset = s.Position();
  record.Size = size;
  if (a.FindSharedData(size, request.Digest, record)) return;

  // A stream exactly as long as the data is stored raw; a longer one stays.
  if (compress && packed.size() != size && packed.size() <= UINT32_MAX) {
    s.WriteBytes(packed);
    record.PackedSize = static_cast<std::uint32_t>(packed.size());
  } else {
    s.WriteBytes(request.Data);
  }
  a.RegisterSharedData(size, request.Digest, record);
}

void TFormatFO4::CheckFilled(const TArchiveState& a) const {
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
  CheckTableFits(s, count, kRecordSize, "file table runs past the end of the file");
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

std::span<const std::uint8_t> TFormatFO4::Extract(const TArchiveState& a, TFileRecord aFileRecord,
                                                  TExtractTarget& target) const {
  const TBSFileFO4& record = OwnRecord(a, aFileRecord);
  CheckStored(a.Stream(), record.Offset, record.PackedSize, record.Size, record.Name);
  const auto data = target.Output(record.Size).first(record.Size);
  ReadStored(a, record.Offset, record.PackedSize, data, target);
  return data;
}

std::uint64_t TFormatFO4::ExtractedSize(TArchiveState& a, TFileRecord aFileRecord) const {
  return OwnRecord(a, aFileRecord).Size;
}

}  // namespace vesk
