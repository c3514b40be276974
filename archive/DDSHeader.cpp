/*
 * Translates between DDS header bytes and DXGI format numbers through one table, kLegacyFormats.
 * Reading goes through LegacyDXGIFormat, which returns the first table entry that the header
 * matches. Writing goes through RebuildDDSHeader, which looks the record's format up among the
 * entries marked Written and falls back to the "DX10" extended header when there is none.
 * RebuiltDDSHeaderSize makes the same lookup, so the size it gives agrees with the header later
 * built.
 */
#include "archive/DDSHeader.h"

#include <algorithm>
#include <iterator>

#include "archive/DXGI.h"

namespace vesk {
namespace {

constexpr std::uint32_t kFlagsCaps = 0x1, kFlagsHeight = 0x2, kFlagsWidth = 0x4, kFlagsPitch = 0x8,
                        kFlagsPixelFormat = 0x1000, kFlagsMipMapCount = 0x20000,
                        kFlagsLinearSize = 0x80000;
constexpr std::uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
// The cube map bit 0x200 together with the six face bits 0x400 to 0x8000.
constexpr std::uint32_t kCaps2AllFaces = 0xFE00;
constexpr std::uint32_t kDimensionTexture2D = 3;

// A pixel format of the 128-byte header that names one DXGI format exactly.
struct TLegacyPixelFormat {
  std::uint8_t DXGIFormat = 0;
  // At most one entry per format sets this. BC5_UNORM is read from both "ATI2" and "BC5U" but
  // written as "ATI2".
  bool Written = false;  // the form extraction writes for DXGIFormat
  std::uint32_t Flags = 0;
  TMagic4 FourCC = 0;
  std::uint32_t BitCount = 0;
  std::array<std::uint32_t, 4> Masks{};  // red, green, blue, alpha
};

constexpr TLegacyPixelFormat Code(TDXGI format, const char (&code)[5], bool written) {
  return {std::uint8_t(format), written, kPixelFormatFourCC, MakeMagic(code), 0, {}};
}
constexpr TLegacyPixelFormat Rgb(TDXGI format, std::uint32_t bits,
                                 std::array<std::uint32_t, 4> masks) {
  return {std::uint8_t(format),
          true,
          kPixelFormatRGB | (masks[3] != 0 ? kPixelFormatAlpha : 0),
          0,
          bits,
          masks};
}

// Four-character codes come first: they count whatever the pixel format flags say. Every entry
// names a format whose bytes are laid out exactly as the header says; no data is converted.
constexpr TLegacyPixelFormat kLegacyFormats[] = {
    Code(DXGI_FORMAT_BC1_UNORM, "DXT1", true),
    Code(DXGI_FORMAT_BC2_UNORM, "DXT3", true),
    Code(DXGI_FORMAT_BC3_UNORM, "DXT5", true),
    Code(DXGI_FORMAT_BC5_UNORM, "ATI2", true),
    Code(DXGI_FORMAT_BC7_UNORM, "BC7\0", true),
    Code(DXGI_FORMAT_BC4_UNORM, "ATI1", false),
    Code(DXGI_FORMAT_BC4_UNORM, "BC4U", false),
    Code(DXGI_FORMAT_BC4_SNORM, "BC4S", false),
    Code(DXGI_FORMAT_BC5_UNORM, "BC5U", false),
    Code(DXGI_FORMAT_BC5_SNORM, "BC5S", false),
    Rgb(DXGI_FORMAT_B8G8R8A8_UNORM, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
    Rgb(DXGI_FORMAT_B8G8R8X8_UNORM, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}),
    Rgb(DXGI_FORMAT_R8G8B8A8_UNORM, 32, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}),
    Rgb(DXGI_FORMAT_R8_UNORM, 8, {0xFF, 0, 0, 0}),
};

// Null means that no legacy form is written, even if one is read: BC4_UNORM matches "ATI1" and
// "BC4U", yet both have Written false, so it gets the extended header.
const TLegacyPixelFormat* WrittenFormat(std::uint8_t aFormat) {
  const auto found = std::find_if(
      std::begin(kLegacyFormats), std::end(kLegacyFormats),
      [&](const TLegacyPixelFormat& f) { return f.Written && f.DXGIFormat == aFormat; });
  return found == std::end(kLegacyFormats) ? nullptr : found;
}

// Uncompressed data matches by bit count and channel masks; an alpha mask only counts where the
// alpha flag says the data has alpha.
bool States(const TLegacyPixelFormat& f, std::span<const std::uint8_t> header) {
  if (f.FourCC != 0) return ReadDDSField(header, dfFourCC) == f.FourCC;
  const std::uint32_t flags = ReadDDSField(header, dfPixelFormatFlags);
  // The alpha flag must agree both ways, which keeps B8G8R8A8 and B8G8R8X8 apart although their
  // colour masks are equal.
  if ((flags & kPixelFormatRGB) == 0 ||
      (flags & kPixelFormatAlpha) != (f.Flags & kPixelFormatAlpha))
    return false;
  if (ReadDDSField(header, dfRGBBitCount) != f.BitCount) return false;
  // Without alpha the fourth mask is not compared, so a header with a stray 0xFF000000 there but
  // no alpha flag still matches B8G8R8X8.
  const std::size_t masks = (f.Flags & kPixelFormatAlpha) ? 4 : 3;
  for (std::size_t i = 0; i < masks; ++i)
    if (ReadDDSField(header, dfRedMask + 4 * i) != f.Masks[i]) return false;
  return true;
}

// Stores the lowest byte first whatever the host's byte order; ReadDDSField is the inverse.
void WriteField(std::span<std::uint8_t> header, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    header[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Pitch of a row for uncompressed formats, byte length of the top level for block-compressed
// ones; 0 when the format's layout is unknown.
std::pair<std::uint32_t, std::uint32_t> PitchOrLinearSize(const TBSFileFO4& aRecord) {
  const TPixelLayout layout = PixelLayout(aRecord.DXGIFormat);
  if (layout.BlockBytes != 0) {
    // Rounds up to whole blocks, with at least one each way. A 5 x 5 BC1 texture has (5 + 3) / 4 =
    // 2 blocks per side, so 2 * 2 * 8 = 32 bytes.
    const std::uint64_t blocksWide = std::max((aRecord.Width + 3) / 4, 1);
    const std::uint64_t blocksHigh = std::max((aRecord.Height + 3) / 4, 1);
    return {kFlagsLinearSize,
            static_cast<std::uint32_t>(blocksWide * blocksHigh * layout.BlockBytes)};
  }
  // Rounds up to whole bytes: 5 pixels of 32 bits give (160 + 7) / 8 = 20.
  if (layout.BitsPerPixel != 0)
    return {kFlagsPitch, (std::uint32_t{aRecord.Width} * layout.BitsPerPixel + 7) / 8};
  // With a zero flag, the header claims neither a pitch nor a linear size.
  return {0, 0};
}

void WritePixelFormat(std::span<std::uint8_t> header, const TLegacyPixelFormat& format) {
  WriteField(header, dfPixelFormatSize, 32);
  WriteField(header, dfPixelFormatFlags, format.Flags);
  WriteField(header, dfFourCC, format.FourCC);
  WriteField(header, dfRGBBitCount, format.BitCount);
  for (std::size_t i = 0; i < format.Masks.size(); ++i)
    WriteField(header, dfRedMask + 4 * i, format.Masks[i]);
}

}  // namespace

std::uint32_t ReadDDSField(std::span<const std::uint8_t> aHeader, std::size_t aOffset) {
  std::uint32_t value = 0;
  // Starts at the highest byte and shifts it up, so bytes 00 02 00 00 read as 0x200. The caller
  // must pass a span holding all four bytes from aOffset, as nothing is checked here.
  for (int i = 3; i >= 0; --i) value = value << 8 | aHeader[aOffset + static_cast<std::size_t>(i)];
  return value;
}

std::optional<std::uint8_t> LegacyDXGIFormat(std::span<const std::uint8_t> aHeader) {
  for (const TLegacyPixelFormat& f : kLegacyFormats)
    if (States(f, aHeader)) return f.DXGIFormat;
  return std::nullopt;
}

std::size_t RebuiltDDSHeaderSize(std::uint8_t aFormat) {
  return WrittenFormat(aFormat) ? kDDSHeaderSize : kDDSExtendedHeaderSize;
}

TRebuiltDDSHeader RebuildDDSHeader(const TBSFileFO4& aRecord) {
  TRebuiltDDSHeader rebuilt;
  rebuilt.Size = RebuiltDDSHeaderSize(aRecord.DXGIFormat);
  // Bytes starts zeroed, so fields not written below, such as the depth, stay 0. The span ends at
  // the chosen size.
  const std::span<std::uint8_t> header(rebuilt.Bytes.data(), rebuilt.Size);
  const bool cube = aRecord.CubeMaps == kCubeMapsCube;
  const auto [sizeFlag, pitchOrLinearSize] = PitchOrLinearSize(aRecord);
  WriteField(header, 0, kDDSMagic);
  // The size field leaves out the four magic bytes: 128 - 4 = 124.
  WriteField(header, dfHeaderSize, 124);
  WriteField(
      header, dfFlags,
      kFlagsCaps | kFlagsHeight | kFlagsWidth | kFlagsPixelFormat | kFlagsMipMapCount | sizeFlag);
  WriteField(header, dfHeight, aRecord.Height);
  WriteField(header, dfWidth, aRecord.Width);
  WriteField(header, dfPitchOrLinearSize, pitchOrLinearSize);
  WriteField(header, dfMipMapCount, aRecord.NumMips);
  // Complex marks more than one surface, from mips or cube faces. A flat texture with one mip gets
  // 0x1000, with several mips 0x401008.
  WriteField(header, dfCaps,
             kCapsTexture | (aRecord.NumMips > 1 ? kCapsMipMap | kCapsComplex : 0) |
                 (cube ? kCapsComplex : 0));
  WriteField(header, dfCaps2, cube ? kCaps2AllFaces : 0);
  if (const TLegacyPixelFormat* legacy = WrittenFormat(aRecord.DXGIFormat)) {
    WritePixelFormat(header, *legacy);
    return rebuilt;
  }
  // "DX10" in the four-character code announces the extended header, which carries the real format
  // number; bit count and masks are 0.
  WritePixelFormat(header, Code(TDXGI(aRecord.DXGIFormat), "DX10", true));
  WriteField(header, dfDXGIFormat, aRecord.DXGIFormat);
  WriteField(header, dfResourceDimension, kDimensionTexture2D);
  WriteField(header, dfMiscFlag, cube ? kMiscFlagTextureCube : 0);
  // A cube map also counts as one element here; its six faces are implied by the misc flag.
  WriteField(header, dfArraySize, 1);
  return rebuilt;
}

}  // namespace vesk
