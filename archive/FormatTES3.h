#pragma once
// The Morrowind BSA: one flat table of files identified by the hash of their whole path; raw
// data, no folders, no flags.
#include <optional>

#include "archive/ArchiveFormat.h"
#include "archive/RecordSizes.h"

namespace vesk {

class TFormatTES3 final : public TArchiveFormat {
 public:
  TFormatTES3();

  std::uint32_t FileCount(const TArchiveState& a) const override { return a.fHeaderTES3.FileCount; }
  std::uint64_t DataLimit() const override { return kBSADataLimit; }

  void CheckNames(std::span<const std::string> aNames) const override;
  void Layout(TBSArchive& archive, TArchiveState& a,
              std::vector<std::string>& aFilesList) const override;
  void Commit(TArchiveState& a, TPreparedFile& prepared) const override;
  void Save(TArchiveState& a) const override;

  void Load(TArchiveState& a) const override;
  TFileRecord FindRecord(const TArchiveState& a, std::string_view aFileName) const override;
  std::span<const std::uint8_t> Extract(const TArchiveState& a, TFileRecord aFileRecord,
                                        TExtractTarget& target) const override;
  std::optional<TStoredRange> StoredAsIs(const TArchiveState& a,
                                         TFileRecord aFileRecord) const override;
  std::uint64_t ExtractedSize(TArchiveState& a, TFileRecord aFileRecord) const override;
  void Iterate(TBSArchive& archive, TArchiveState& a, const TBSFileIterationProc& aProc,
               bool parallel) const override;
  void Survey(const TArchiveState& a, TTableSurvey& survey) const override;

  // FindRecordTES3: the index of the first record of the name, as a scan in table order finds it.
  std::optional<std::size_t> FindRecordTES3(const TArchiveState& a,
                                            std::string_view aFileName) const;
};

const TFormatTES3& FormatTES3();

}  // namespace vesk
