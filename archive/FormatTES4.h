#pragma once
// BSA versions 103, 104 and 105: files grouped by folder, both sorted by their 64-bit hashes.
#include <optional>

#include "archive/ArchiveFormat.h"

namespace vesk {

class TFormatTES4 final : public TArchiveFormat {
 public:
  using TArchiveFormat::TArchiveFormat;

  std::uint32_t FileCount(const TArchiveState& a) const override { return a.fHeaderTES4.FileCount; }
  bool SupportsArchiveFlags() const override { return true; }

  void Layout(TBSArchive& archive, TArchiveState& a,
              std::vector<std::string>& aFilesList) const override;
  void Compress(const TArchiveState& a, TPreparedFile& prepared) const override;
  void Commit(TArchiveState& a, TPreparedFile& prepared) const override;
  void Save(TArchiveState& a) const override;
  void Load(TArchiveState& a) const override;
  TFileRecord FindRecord(const TArchiveState& a, std::string_view aFileName) const override;
  std::vector<std::uint8_t> Extract(TArchiveState& a, TFileRecord aFileRecord,
                                    TArchiveLock& lock) const override;
  std::uint64_t ExtractedSize(TArchiveState& a, TFileRecord aFileRecord,
                              TArchiveLock& lock) const override;
  void Iterate(TBSArchive& archive, TArchiveState& a, const TBSFileIterationProc& aProc,
               bool parallel) const override;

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
  // Where a file's stored block begins and what it holds once an embedded name is skipped.
  struct TStoredBlock {
    std::uint64_t Length;  // bytes after the embedded name
    bool Compressed;
  };
  TStoredBlock SeekToStoredData(TArchiveState& a, const TBSFileTES4& file) const;
  // Reads the 4-byte uncompressed size at the start of a compressed block and checks it.
  std::uint32_t ReadUnpackedSize(TArchiveState& a, const TBSFileTES4& file,
                                 std::uint64_t blockLength) const;
  void Decompress(std::span<const std::uint8_t> packed, std::span<std::uint8_t> data) const;
};

// The format of baTES4, baFO3 or baSSE.
const TFormatTES4& FormatTES4(TBSArchiveType aType);

}  // namespace vesk
