/*
 * Declares the format object for these archives and the accessor to its one shared instance.
 */
#pragma once
// General BA2 archives: one 36-byte record per file, each file stored whole, raw or as one zlib
// stream.
#include "archive/BA2Common.h"

namespace vesk {

class TFormatFO4 final : public TFormatBA2 {
 public:
  using TFormatBA2::TFormatBA2;

  void Layout(TBSArchive& archive, TArchiveState& a,
              std::vector<std::string>& aFilesList) const override;
  void Compress(const TArchiveState& a, TPreparedFile& prepared) const override;
  // Appends the file at the stream's position, unless equal data is already stored, and fills its
  // record.
  void Commit(TArchiveState& a, TPreparedFile& prepared) const override;
  std::span<const std::uint8_t> Extract(const TArchiveState& a, TFileRecord aFileRecord,
                                        TExtractTarget& target) const override;
  // Gives the range of a raw file, which can be copied without decoding; nullopt for a compressed
  // one.
  std::optional<TStoredRange> StoredAsIs(const TArchiveState& a,
                                         TFileRecord aFileRecord) const override;
  std::uint64_t ExtractedSize(TArchiveState& a, TFileRecord aFileRecord) const override;
  // Gives nullopt for a raw file, not its plain size.
  std::optional<std::uint64_t> PackedSize(const TArchiveState& a,
                                          TFileRecord aFileRecord) const override;

 protected:
  // Throws for the first record that has no data yet.
  void CheckFilled(const TArchiveState& a) const override;
  void WriteRecords(TArchiveState& a) const override;
  void ReadRecords(TArchiveState& a, std::uint32_t count) const override;
  void AddPieces(const TBSFileFO4& record, TStoredPieces& pieces) const override;
};

const TFormatFO4& FormatFO4();

}  // namespace vesk
