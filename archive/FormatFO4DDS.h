#pragma once
// Texture BA2 archives: DDS files without their header, the pixel data cut along mip levels
// into chunks, the texture's shape and format kept in its record.
#include "archive/BA2Common.h"

namespace vesk {

class TFormatFO4DDS final : public TFormatBA2 {
 public:
  using TFormatBA2::TFormatBA2;

  bool CutsFiles() const override { return true; }

  void Layout(TBSArchive& archive, TArchiveState& a,
              std::vector<std::string>& aFilesList) const override;
  // A texture's pieces are its chunks: they are digested and shared one by one.
  void Plan(const TArchiveState& a, TPreparedFile& prepared) const override;
  void Compress(const TArchiveState& a, TPreparedFile& prepared) const override;
  void Commit(TArchiveState& a, TPreparedFile& prepared) const override;
  std::span<const std::uint8_t> Extract(const TArchiveState& a, TFileRecord aFileRecord,
                                        TExtractTarget& target) const override;
  std::uint64_t ExtractedSize(TArchiveState& a, TFileRecord aFileRecord) const override;
  std::optional<std::uint64_t> PackedSize(const TArchiveState& a,
                                          TFileRecord aFileRecord) const override;

 protected:
  void CheckFilled(const TArchiveState& a) const override;
  void WriteRecords(TArchiveState& a) const override;
  void ReadRecords(TArchiveState& a, std::uint32_t count) const override;
  void AddPieces(const TBSFileFO4& record, TStoredPieces& pieces) const override;

 private:
  static void ReserveChunks(TArchiveState& a, std::size_t count, std::string_view aFileName);
  // Refuses a texture whose chunks lie outside the archive or could never have been added.
  void CheckChunksStored(const TArchiveState& a, const TBSFileFO4& record) const;
};

const TFormatFO4DDS& FormatFO4DDS();

// Number of chunks of a texture of this shape: the top mip levels get one each while both
// their sides reach fSingleMipChunkX/Y, up to fMaxChunkCount in all.
std::int32_t GetTexChunkCount(const TArchiveState& a, const TDDSInfo& aInfo);

}  // namespace vesk
