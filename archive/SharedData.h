#pragma once
// The registry of stored contents that lets identical files share one stored copy.
#include <cstdint>
#include <unordered_map>
#include <variant>

#include "archive/ArchiveRecords.h"
#include "archive/Digest.h"

namespace vesk {

using TFileRecordPtr = std::variant<TBSFileTES3*, TBSFileTES4*, TBSFileFO4*, TBSTexChunkRec*>;

struct TPackedDataInfo {
  std::uint32_t Size = 0;  // length of the uncompressed input
  TDigest Hash{};
  TFileRecordPtr FileRecord;  // the first record that stores this content
};

// What a sharing record takes over from the record that stores the content.
inline void CopyPlacement(TBSFileTES3& to, const TBSFileTES3& from) {
  to.Size = from.Size;
  to.Offset = from.Offset;
}
inline void CopyPlacement(TBSFileTES4& to, const TBSFileTES4& from) {
  to.Size = from.Size;
  to.Offset = from.Offset;
}
inline void CopyPlacement(TBSFileFO4& to, const TBSFileFO4& from) {
  to.Offset = from.Offset;
  to.PackedSize = from.PackedSize;
  to.Size = from.Size;
}
inline void CopyPlacement(TBSTexChunkRec& to, const TBSTexChunkRec& from) {
  to.Size = from.Size;
  to.PackedSize = from.PackedSize;
  to.Offset = from.Offset;
}

// Keyed by (length, digest); the first registration of a content wins, which is what a scan
// in registration order would find, without its quadratic cost.
class TSharedDataRegistry {
 public:
  const TPackedDataInfo* Find(std::uint32_t size, const TDigest& digest) const;
  void Register(std::uint32_t size, const TDigest& digest, TFileRecordPtr record);
  std::size_t Count() const { return fEntries.size(); }
  void Clear() { fEntries.clear(); }

 private:
  struct TKey {
    std::uint32_t Size;
    TDigest Hash;
    bool operator==(const TKey&) const = default;
  };
  struct TKeyHash {
    std::size_t operator()(const TKey& key) const;
  };
  std::unordered_map<TKey, TPackedDataInfo, TKeyHash> fEntries;
};

}  // namespace vesk
