#pragma once
// The in-memory records of every archive kind. Names are UTF-8; on disk they are code-page text.
#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

class TBSArchive;

// Four single-byte characters kept as one little-endian value.
using TMagic4 = std::uint32_t;
constexpr TMagic4 MakeMagic(const char (&text)[5]) {
  return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
         std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

// Morrowind
struct TBSHeaderTES3 {
  std::uint32_t HashOffset = 0;
  std::uint32_t FileCount = 0;
};

struct TBSFileTES3 {
  std::uint64_t Hash = 0;
  std::uint32_t Size = 0;
  std::uint32_t Offset = 0;  // absolute while creating; relative to the data section when loaded
  std::string Name;
};

// BSA versions 103-105
struct TBSHeaderTES4 {
  std::uint32_t FoldersOffset = 0;
  std::uint32_t Flags = 0;
  std::uint32_t FolderCount = 0;
  std::uint32_t FileCount = 0;
  std::uint32_t FolderNamesLength = 0;
  std::uint32_t FileNamesLength = 0;
  std::uint32_t FileFlags = 0;
};

constexpr std::uint32_t kTES4CompressedFlag = 0x4;
constexpr std::uint32_t kTES4EmbeddedNameFlag = 0x100;
constexpr std::uint32_t kTES4CompressionToggle = 0x40000000;

struct TBSFileTES4 {
  std::uint64_t Hash = 0;
  std::uint32_t Size = 0;
  std::int64_t Offset = 0;  // 0 while no data has been added
  std::string Name;

  bool Compressed(const TBSArchive& aArchive) const;
  std::uint32_t RawSize() const { return Size & ~kTES4CompressionToggle; }
};

struct TBSFolderTES4 {
  std::uint64_t Hash = 0;
  std::uint32_t FileCount = 0;
  std::uint32_t Unk32 = 0;
  std::int64_t Offset = 0;
  std::string Name;
  std::vector<TBSFileTES4> Files;
};

// Sort key of one list entry while a layout is computed.
struct THashPair {
  std::uint64_t DirHash = 0;
  std::uint64_t FileHash = 0;
};

// BA2
struct TBSHeaderFO4 {
  TMagic4 Magic = 0;  // the type tag, "GNRL" or "DX10"
  std::uint32_t FileCount = 0;
  std::int64_t FileTableOffset = 0;
};

constexpr std::uint32_t kFO4RecordUnknown = 0x00100100;
constexpr std::uint32_t kFO4Sentinel = 0xBAADF00D;

struct TBSTexChunkRec {
  std::uint32_t Size = 0;
  std::uint32_t PackedSize = 0;
  std::int64_t Offset = 0;
  std::uint16_t StartMip = 0;
  std::uint16_t EndMip = 0;
};

struct TBSFileFO4 {
  std::uint32_t NameHash = 0;
  TMagic4 Ext = 0;
  std::uint32_t DirHash = 0;
  std::uint32_t Unknown = 0;
  std::int64_t Offset = 0;
  std::uint32_t PackedSize = 0;
  std::uint32_t Size = 0;
  std::string Name;
  // texture archives only
  std::uint8_t UnknownTex = 0;
  std::uint16_t Height = 0;
  std::uint16_t Width = 0;
  std::uint8_t NumMips = 0;
  std::uint8_t DXGIFormat = 0;
  std::uint16_t CubeMaps = 0;
  std::vector<TBSTexChunkRec> TexChunks;

  std::string DXGIFormatName() const;
};

// The three fields by which a BA2 record is found from its name.
struct TBA2NameKey {
  std::uint32_t NameHash = 0;
  TMagic4 Ext = 0;
  std::uint32_t DirHash = 0;
  bool operator==(const TBA2NameKey&) const = default;
};

struct TBA2NameKeyHash {
  std::size_t operator()(const TBA2NameKey& key) const {
    return (std::size_t{key.DirHash} << 32 | key.NameHash) ^ key.Ext;
  }
};

// A texture's shape as the DDS information callback reports it.
struct TDDSInfo {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t MipMaps = 0;
};

}  // namespace vesk
