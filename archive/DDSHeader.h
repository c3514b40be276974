#pragma once
// The DDS header: its fields, the legacy pixel formats that name a DXGI format exactly, and the
// header written in front of a texture's pixel data on extraction.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "archive/ArchiveRecords.h"

namespace vesk {

constexpr std::size_t kDDSHeaderSize = 128;
constexpr std::size_t kDDSExtendedHeaderSize = 148;  // with the "DX10" extended header
constexpr TMagic4 kDDSMagic = MakeMagic("DDS ");

// Header field offsets, counted from the start of the file.
enum TDDSField : std::size_t {
  dfHeaderSize = 4,
  dfFlags = 8,
  dfHeight = 12,
  dfWidth = 16,
  dfPitchOrLinearSize = 20,
  dfDepth = 24,
  dfMipMapCount = 28,
  dfPixelFormatSize = 76,
  dfPixelFormatFlags = 80,
  dfFourCC = 84,
  dfRGBBitCount = 88,
  dfRedMask = 92,
  dfGreenMask = 96,
  dfBlueMask = 100,
  dfAlphaMask = 104,
  dfCaps = 108,
  dfCaps2 = 112,
  // the extended header
  dfDXGIFormat = 128,
  dfResourceDimension = 132,
  dfMiscFlag = 136,
  dfArraySize = 140,
};

constexpr std::uint32_t kPixelFormatAlpha = 0x1;
constexpr std::uint32_t kPixelFormatFourCC = 0x4;
constexpr std::uint32_t kPixelFormatRGB = 0x40;
constexpr std::uint32_t kCaps2CubeMap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;
constexpr std::uint32_t kMiscFlagTextureCube = 0x4;

std::uint32_t ReadDDSField(std::span<const std::uint8_t> aHeader, std::size_t aOffset);

// The DXGI format that a header's four-character code or RGB pixel format names exactly, if any.
std::optional<std::uint8_t> LegacyDXGIFormat(std::span<const std::uint8_t> aHeader);

// The header put in front of a texture's pixel data on extraction: 128 bytes where a legacy
// pixel format states the stored format exactly, else 148 with the "DX10" extended header.
struct TRebuiltDDSHeader {
  std::array<std::uint8_t, kDDSExtendedHeaderSize> Bytes{};
  std::size_t Size = kDDSHeaderSize;

  const std::uint8_t* begin() const { return Bytes.data(); }
  const std::uint8_t* end() const { return Bytes.data() + Size; }
};
TRebuiltDDSHeader RebuildDDSHeader(const TBSFileFO4& aRecord);
std::size_t RebuiltDDSHeaderSize(std::uint8_t aFormat);

}  // namespace vesk
