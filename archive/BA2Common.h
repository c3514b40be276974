#pragma once
// What the general and the texture BA2 kinds share: the 24-byte header, the name table, the
// hashed name fields of a record, loading, lookups, extraction of stored blocks and iteration.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive/ArchiveFormat.h"
#include "archive/RecordSizes.h"
#include "archive/StoredPieces.h"

namespace vesk {

constexpr TMagic4 kBA2Magic = MakeMagic("BTDX");
constexpr TMagic4 kBA2General = MakeMagic("GNRL");
constexpr TMagic4 kBA2Textures = MakeMagic("DX10");

// The key of a name: split on the text and hashed in the archive code page; fails for a name
// without a folder part. A part the code page cannot hold is hashed as its UTF-8 bytes (such a
// name is refused before it is stored).
TBA2NameKey BA2NameKey(std::string_view aFileName);

class TFormatBA2 : public TArchiveFormat {
 public:
  using TArchiveFormat::TArchiveFormat;

  std::uint32_t FileCount(const TArchiveState& a) const override {
    return static_cast<std::uint32_t>(a.fFilesFO4.size());
  }
  void Save(TArchiveState& a) const final;
  void Load(TArchiveState& a) const final;
  TFileRecord FindRecord(const TArchiveState& a, std::string_view aFileName) const final;
  // FindRecordFO4: the index of the first record of the name.
  static std::optional<std::size_t> FindRecordFO4(const TArchiveState& a,
                                                  std::string_view aFileName);
  void Iterate(TBSArchive& archive, TArchiveState& a, const TBSFileIterationProc& aProc,
               bool parallel) const final;
  void Survey(const TArchiveState& a, TTableSurvey& survey) const override;

 protected:
  // The name's key, checked for a folder part and for the name table's length field.
  static TBA2NameKey CheckedNameKey(std::string_view aFileName);
  // Refuses a list in which two entries have the same key (entries without a folder part are
  // refused when they are added).
  static void RefuseSameNameKeys(std::span<const std::string> aFilesList);
  void CheckNames(std::span<const std::string> aNames) const override;
  // Refuses a file when every slot reserved at creation is taken.
  static void CheckFreeSlot(const TArchiveState& a, std::string_view aFileName);
  // The next slot, with its name fields filled; the caller has checked that one is free.
  static TBSFileFO4& TakeSlot(TArchiveState& a, std::string_view aFileName, const TBA2NameKey& key);
  // The record a caller hands back, checked to be one of this archive's.
  static const TBSFileFO4& OwnRecord(const TArchiveState& a, TFileRecord aFileRecord);
  // Reads a stored block into `destination`: raw when packedSize is 0, else read into the
  // target's stored room and inflated; what the stream leaves of `destination` is zeroed.
  static void ReadStored(const TArchiveState& a, std::int64_t offset, std::uint32_t packedSize,
                         std::span<std::uint8_t> destination, TExtractTarget& target);
  // Refuses a stored block of the named file that lies outside the archive or claims more than
  // it can inflate to; returns its length on disk.
  static std::uint64_t CheckStored(const TBaseCachedFileStream& s, std::int64_t offset,
                                   std::uint32_t packedSize, std::uint32_t size,
                                   std::string_view aFileName);
  // The three name fields that open every record on disk.
  static void WriteNameKey(TBaseCachedFileStream& s, const TBSFileFO4& record);
  static void ReadNameKey(TBaseCachedFileStream& s, TBSFileFO4& record);
  // The slots of a new archive, all empty.
  static void ReserveSlots(TArchiveState& a, TMagic4 typeTag, std::size_t count);

  // Kind-specific parts of Save and Load.
  virtual void CheckFilled(const TArchiveState& a) const = 0;
  virtual void WriteRecords(TArchiveState& a) const = 0;
  virtual void ReadRecords(TArchiveState& a, std::uint32_t count) const = 0;
  // Where a loaded record's data lies.
  virtual void AddPieces(const TBSFileFO4& record, TStoredPieces& pieces) const = 0;

 private:
  static void ReadNames(TArchiveState& a);
};

}  // namespace vesk
