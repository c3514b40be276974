#pragma once
// The state of one archive object. TBSArchive owns it; the per-kind formats work on it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "archive/ArchiveRecords.h"
#include "archive/ArchiveType.h"
#include "archive/SharedData.h"
#include "archive/Streams.h"

namespace vesk {

class TArchiveFormat;

enum class TBSArchiveState : std::uint8_t { stReading, stWriting };
using enum TBSArchiveState;

// A file record handed around by extraction and iteration: the record of the archive's kind.
using TFileRecord =
    std::variant<std::monostate, const TBSFileTES3*, const TBSFileTES4*, const TBSFileFO4*>;

using TBSFileDDSInfoProc =
    std::function<void(TBSArchive& aArchive, const std::string& aFileName, TDDSInfo& aInfo)>;
// Returns true to stop the iteration.
using TBSFileIterationProc =
    std::function<bool(TBSArchive& aArchive, const std::string& aFileName, TFileRecord aFileRecord,
                       const TBSFolderTES4* aFolderRecord)>;

struct TArchiveState {
  std::unique_ptr<TBaseCachedFileStream> fStream;
  // Either reading or writing, never both.
  std::optional<TBSArchiveState> fStates;
  TBSArchiveType fType = baNone;
  const TArchiveFormat* fFormat = nullptr;  // the layout code of fType
  std::string fFileName;                    // UTF-8
  std::filesystem::path fWritingPath;       // where an unsaved archive is written until Save
  TMagic4 fMagic = 0;
  std::uint32_t fVersion = 0;
  bool fCompress = false;
  bool fShareData = false;
  TBSFileDDSInfoProc fDDSInfoProc;
  TBSHeaderTES3 fHeaderTES3;
  std::vector<TBSFileTES3> fFilesTES3;
  TBSHeaderTES4 fHeaderTES4;
  std::vector<TBSFolderTES4> fFoldersTES4;
  TBSHeaderFO4 fHeaderFO4;
  std::vector<TBSFileFO4> fFilesFO4;
  std::int32_t fMaxChunkCount = 4;
  std::int32_t fSingleMipChunkX = 512;
  std::int32_t fSingleMipChunkY = 512;
  std::int64_t fDataOffset = 0;
  TSharedDataRegistry fPackedData;
  // Whether the hash-ordered tables are in ascending order, so lookups may binary-search.
  bool fSortedTables = true;
  // A loaded BA2: the first record index of each name key, so lookups are not linear.
  std::unordered_map<TBA2NameKey, std::size_t, TBA2NameKeyHash> fIndexFO4;
  // A texture archive being created: chunk records the reserved table still has room for.
  std::int64_t fFreeChunkRecords = 0;

  bool IsWriting() const { return fStates == stWriting; }
  bool IsReading() const { return fStates == stReading; }
  TBaseCachedFileStream& Stream() { return *fStream; }
  const TBaseCachedFileStream& Stream() const { return *fStream; }

  // Copies the placement of an earlier identical content into `record`; false when there is
  // none or sharing is off (no digest).
  template <typename TRecord>
  bool FindSharedData(std::uint32_t size, const TDigest* digest, TRecord& record) const {
    if (!fShareData || digest == nullptr) return false;
    const TPackedDataInfo* info = fPackedData.Find(size, *digest);
    if (info == nullptr) return false;
    CopyPlacement(record, *std::get<TRecord*>(info->FileRecord));
    return true;
  }
  template <typename TRecord>
  void RegisterSharedData(std::uint32_t size, const TDigest* digest, TRecord& record) {
    if (fShareData && digest != nullptr) fPackedData.Register(size, *digest, &record);
  }
};

}  // namespace vesk
