#pragma once
// BSA versions 103, 104 and 105: files grouped by folder, both sorted by their 64-bit hashes.
#include <functional>
#include <optional>

#include "archive/ArchiveFormat.h"
#include "archive/RecordSizes.h"

namespace vesk {

class TFormatTES4 final : public TArchiveFormat {
 public:
  using TArchiveFormat::TArchiveFormat;

  std::uint32_t FileCount(const TArchiveState& a) const override { return a.fHeaderTES4.FileCount; }
  bool SupportsArchiveFlags() const override { return true; }
  std::uint64_t DataLimit() const override { return kBSADataLimit; }

  void CheckNames(std::span<const std::string> aNames) const override;
  void Layout(TBSArchive& archive, TArchiveState& a,
              std::vector<std::string>& aFilesList) const override;
  void Compress(const TArchiveState& a, TPreparedFile& prepared) const override;
  void Commit(TArchiveState& a, TPreparedFile& prepared) const override;
  void Save(TArchiveState& a) const override;
  void Load(TArchiveState& a) const override;
  TFileRecord FindRecord(const TArchiveState& a, std::string_view aFileName) const override;
  std::span<const std::uint8_t> Extract(const TArchiveState& a, TFileRecord aFileRecord,
                                        TExtractTarget& target) const override;
  std::optional<TStoredRange> StoredAsIs(const TArchiveState& a,
                                         TFileRecord aFileRecord) const override;
  std::uint64_t ExtractedSize(TArchiveState& a, TFileRecord aFileRecord) const override;
  std::optional<std::uint64_t> PackedSize(const TArchiveState& a,
                                          TFileRecord aFileRecord) const override;
  void Iterate(TBSArchive& archive, TArchiveState& a, const TBSFileIterationProc& aProc,
               bool parallel) const override;
  void Survey(const TArchiveState& a, TTableSurvey& survey) const override;

  struct TLocation {
    std::size_t Folder;
    std::size_t File;
  };
  // FindRecordTES4: the first record of the name, as a scan of the sorted tables finds it.
  std::optional<TLocation> FindRecordTES4(const TArchiveState& a, std::string_view aFileName) const;

 private:
  bool EmbedsNames(const TArchiveState& a) const {
    return Version != 103 && (a.fHeaderTES4.Flags & kTES4EmbeddedNameFlag) != 0;
  }
  // Where a file's stored block lies once an embedded name is skipped, and what it holds.
  struct TStoredBlock {
    std::int64_t Offset;   // of the bytes after the embedded name
    std::uint64_t Length;  // bytes after the embedded name
    bool Compressed;
  };
  using TReadAt = std::function<void(std::int64_t position, std::span<std::uint8_t> bytes)>;
  TStoredBlock LocateStoredData(const TArchiveState& a, const TBSFileTES4& file,
                                const TReadAt& readAt) const;
  // The 4-byte uncompressed size that opens a compressed block, checked against the block.
  std::uint32_t UnpackedSize(const TBSFileTES4& file, std::span<const std::uint8_t> blockStart,
                             std::uint64_t blockLength) const;
  // Decodes into `room`, of which the file fills the first `size` bytes; a zlib stream of another
  // length is told to the target.
  void Decompress(std::span<const std::uint8_t> packed, std::span<std::uint8_t> room,
                  std::size_t size, TExtractTarget& target) const;
};

// The format of baTES4, baFO3 or baSSE.
const TFormatTES4& FormatTES4(TBSArchiveType aType);

}  // namespace vesk
