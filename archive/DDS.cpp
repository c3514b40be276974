#include "archive/DDS.h"

#include <cstring>

#include "archive/ArchiveError.h"
#include "platform/File.h"
#include "platform/Paths.h"

namespace vesk {
namespace {

constexpr TMagic4 kDDSMagic = MakeMagic("DDS ");
constexpr std::uint32_t kPixelFormatRGB = 0x40;
constexpr std::uint32_t kPixelFormatAlpha = 0x1;
constexpr std::uint32_t kPixelFormatFourCC = 0x4;
constexpr std::uint32_t kCaps2CubeMap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;
constexpr std::uint64_t kTopMipLimit = std::uint64_t{512} << 20;

// Header field offsets, counted from the start of the file.
enum TDDSField : std::size_t {
  dfHeight = 12,
  dfWidth = 16,
  dfLinearSize = 20,
  dfDepth = 24,
  dfMipMapCount = 28,
  dfPixelFormatSize = 76,
  dfPixelFormatFlags = 80,
  dfFourCC = 84,
  dfRGBBitCount = 88,
  dfRedMask = 92,
  dfGreenMask = 96,
  dfBlueMask = 100,
  dfCaps = 108,
  dfCaps2 = 112,
  dfDXGIFormat = 128,
  dfArraySize = 140,
};

std::uint32_t ReadLE32(std::span<const std::uint8_t> data, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | data[offset + static_cast<std::size_t>(i)];
  return value;
}

void WriteLE32(std::span<std::uint8_t> data, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    data[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

[[noreturn]] void Refuse(std::string_view reason, std::string_view aFileName) {
  throw EBSArchiveError(std::string(reason) + std::string(aFileName));
}

// The DXGI format of a header, by the first rule that applies; 0 when none does.
std::uint8_t SelectFormat(std::span<const std::uint8_t> header, std::size_t& dataOffset,
                          std::string_view aFileName) {
  switch (ReadLE32(header, dfFourCC)) {
    case MakeMagic("DXT1"):
      return std::uint8_t(DXGI_FORMAT_BC1_UNORM);
    case MakeMagic("DXT3"):
      return std::uint8_t(DXGI_FORMAT_BC2_UNORM);
    case MakeMagic("DXT5"):
      return std::uint8_t(DXGI_FORMAT_BC3_UNORM);
    case MakeMagic("ATI2"):
      return std::uint8_t(DXGI_FORMAT_BC5_UNORM);
    case MakeMagic("BC7\0"):
      return std::uint8_t(DXGI_FORMAT_BC7_UNORM);
    case MakeMagic("DX10"):
      if (header.size() < kDDSExtendedHeaderSize)
        Refuse("DDS file is shorter than its extended header: ", aFileName);
      dataOffset = kDDSExtendedHeaderSize;
      return static_cast<std::uint8_t>(ReadLE32(header, dfDXGIFormat));
    default:
      break;
  }
  const std::uint32_t flags = ReadLE32(header, dfPixelFormatFlags);
  if ((flags & kPixelFormatRGB) == 0) return 0;
  switch (ReadLE32(header, dfRGBBitCount)) {
    case 32:
      return std::uint8_t((flags & kPixelFormatAlpha) ? DXGI_FORMAT_B8G8R8A8_UNORM
                                                      : DXGI_FORMAT_B8G8R8X8_UNORM);
    case 8:
      return std::uint8_t(DXGI_FORMAT_R8_UNORM);
    default:
      throw EBSArchiveError("Unsupported uncompressed DDS format");
  }
}

// A texture record has no array size and no depth: such textures would come back as their
// first slice followed by stray bytes.
bool IsArrayOrVolume(std::span<const std::uint8_t> header, std::size_t dataOffset) {
  if (dataOffset == kDDSExtendedHeaderSize && ReadLE32(header, dfArraySize) != 1) return true;
  return (ReadLE32(header, dfCaps2) & kCaps2Volume) != 0 && ReadLE32(header, dfDepth) > 1;
}

// Pixel format fields of the rebuilt header, by format.
struct TRebuiltPixelFormat {
  std::uint32_t Flags = 0;
  TMagic4 FourCC = 0;
  std::uint32_t BitCount = 0;
  std::uint32_t Red = 0, Green = 0, Blue = 0;
  std::uint32_t BytesPerPixelTimes2 = 0;  // linear size = W x H x this / 2
};

TRebuiltPixelFormat RebuiltPixelFormat(std::uint8_t aFormat) {
  switch (static_cast<TDXGI>(aFormat)) {
    case DXGI_FORMAT_R8_UNORM:
      return {kPixelFormatRGB, 0, 8, 0xFF, 0, 0, 2};
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC1_UNORM_SRGB:
      return {kPixelFormatFourCC, MakeMagic("DXT1"), 0, 0, 0, 0, 1};
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC2_UNORM_SRGB:
      return {kPixelFormatFourCC, MakeMagic("DXT3"), 0, 0, 0, 0, 2};
    case DXGI_FORMAT_BC3_UNORM:
    case DXGI_FORMAT_BC3_UNORM_SRGB:
      return {kPixelFormatFourCC, MakeMagic("DXT5"), 0, 0, 0, 0, 2};
    case DXGI_FORMAT_BC5_UNORM:
      return {kPixelFormatFourCC, MakeMagic("ATI2"), 0, 0, 0, 0, 2};
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
      return {kPixelFormatRGB, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 8};
    case DXGI_FORMAT_BC7_UNORM:
    case DXGI_FORMAT_BC7_UNORM_SRGB:
      return {kPixelFormatFourCC, MakeMagic("BC7\0"), 0, 0, 0, 0, 2};
    default:
      return {};
  }
}

}  // namespace

std::string DXGIName(std::uint8_t aFormat) {
#define VESK_DXGI_NAME(name) "DXGI_FORMAT_" #name,
  static constexpr const char* kNames[] = {VESK_DXGI_FORMATS(VESK_DXGI_NAME)};
#undef VESK_DXGI_NAME
  if (aFormat < std::size(kNames)) return kNames[aFormat];
  return "DXGI format " + std::to_string(aFormat);
}

std::string TBSFileFO4::DXGIFormatName() const {
  return DXGIName(DXGIFormat);
}

unsigned BitsPerPixel(std::uint8_t aFormat) {
  switch (static_cast<TDXGI>(aFormat)) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_R8G8B8A8_SNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8X8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
      return 32;
    case DXGI_FORMAT_R8_UNORM:
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC2_UNORM_SRGB:
    case DXGI_FORMAT_BC3_UNORM:
    case DXGI_FORMAT_BC3_UNORM_SRGB:
    case DXGI_FORMAT_BC5_UNORM:
    case DXGI_FORMAT_BC5_SNORM:
    case DXGI_FORMAT_BC7_UNORM:
    case DXGI_FORMAT_BC7_UNORM_SRGB:
      return 8;
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC1_UNORM_SRGB:
    case DXGI_FORMAT_BC4_UNORM:
    case DXGI_FORMAT_BC4_SNORM:
      return 4;
    default:
      return 0;
  }
}

TDDSTexture InspectDDS(std::span<const std::uint8_t> aData, std::string_view aFileName) {
  if (aData.size() < kDDSHeaderSize || ReadLE32(aData, 0) != kDDSMagic)
    Refuse("Not a valid DDS file: ", aFileName);
  TDDSTexture texture;
  texture.DXGIFormat = SelectFormat(aData, texture.DataOffset, aFileName);
  const unsigned bits = BitsPerPixel(texture.DXGIFormat);
  if (bits == 0) throw EBSArchiveError("Unsupported DDS format");
  if (IsArrayOrVolume(aData, texture.DataOffset))
    Refuse("DDS texture arrays and volume textures cannot be stored in a texture archive: ",
           aFileName);

  const std::uint32_t width = ReadLE32(aData, dfWidth);
  const std::uint32_t height = ReadLE32(aData, dfHeight);
  const std::uint32_t mips = ReadLE32(aData, dfMipMapCount);
  if (width > UINT16_MAX || height > UINT16_MAX)
    Refuse("DDS texture is wider or higher than 65535 pixels: ", aFileName);
  if (mips > UINT8_MAX) Refuse("DDS texture has more than 255 mip levels: ", aFileName);
  const std::uint64_t topMip = std::uint64_t{width} * height * bits / 8;
  if (topMip >= kTopMipLimit)
    Refuse("DDS texture's top mip level is 512 MiB or larger: ", aFileName);

  texture.Width = static_cast<std::uint16_t>(width);
  texture.Height = static_cast<std::uint16_t>(height);
  texture.NumMips = static_cast<std::uint8_t>(mips == 0 ? 1 : mips);
  texture.TopMipSize = static_cast<std::uint32_t>(topMip);
  if (ReadLE32(aData, dfCaps2) & kCaps2CubeMap) texture.CubeMaps = kCubeMapsCube;
  return texture;
}

std::array<std::uint8_t, kDDSHeaderSize> RebuildDDSHeader(const TBSFileFO4& aRecord) {
  std::array<std::uint8_t, kDDSHeaderSize> header{};
  const TRebuiltPixelFormat format = RebuiltPixelFormat(aRecord.DXGIFormat);
  WriteLE32(header, 0, kDDSMagic);
  WriteLE32(header, 4, 124);
  WriteLE32(header, 8, 0x000A1007);
  WriteLE32(header, dfHeight, aRecord.Height);
  WriteLE32(header, dfWidth, aRecord.Width);
  WriteLE32(header, dfLinearSize,
            static_cast<std::uint32_t>(std::uint64_t{aRecord.Width} * aRecord.Height *
                                       format.BytesPerPixelTimes2 / 2));
  WriteLE32(header, dfMipMapCount, aRecord.NumMips);
  WriteLE32(header, dfPixelFormatSize, 32);
  WriteLE32(header, dfPixelFormatFlags, format.Flags);
  WriteLE32(header, dfFourCC, format.FourCC);
  WriteLE32(header, dfRGBBitCount, format.BitCount);
  WriteLE32(header, dfRedMask, format.Red);
  WriteLE32(header, dfGreenMask, format.Green);
  WriteLE32(header, dfBlueMask, format.Blue);
  WriteLE32(header, dfCaps, 0x00401000);
  WriteLE32(header, dfCaps2, aRecord.CubeMaps == kCubeMapsCube ? 0x0000FE00 : 0);
  return header;
}

void GetDDSInfo(TBSArchive&, const std::string& aFileName, TDDSInfo& aInfo) {
  std::array<std::uint8_t, kDDSHeaderSize> header{};
  std::size_t got = 0;
  {
    platform::TFileHandle file(platform::ToFsPath(aFileName),
                               platform::TFileMode::fmOpenReadShared);
    got = file.Read(header.data(), header.size());
  }
  if (got < header.size() || ReadLE32(header, 0) != kDDSMagic)
    Refuse("Not a valid DDS file: ", aFileName);
  aInfo.Width = static_cast<std::int32_t>(ReadLE32(header, dfWidth));
  aInfo.Height = static_cast<std::int32_t>(ReadLE32(header, dfHeight));
  aInfo.MipMaps = static_cast<std::int32_t>(ReadLE32(header, dfMipMapCount));
}

}  // namespace vesk
