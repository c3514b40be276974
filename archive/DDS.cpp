#include "archive/DDS.h"

#include <optional>

#include "archive/ArchiveError.h"
#include "platform/File.h"
#include "platform/Paths.h"

namespace vesk {
namespace {

constexpr std::uint64_t kTopMipLimit = std::uint64_t{512} << 20;

[[noreturn]] void Refuse(std::string_view reason, std::string_view aFileName) {
  throw EBSArchiveError(std::string(reason) + std::string(aFileName));
}

// The DXGI format of a header: the extended header's, or the one its legacy pixel format states.
std::uint8_t SelectFormat(std::span<const std::uint8_t> header, std::size_t& dataOffset,
                          std::string_view aFileName) {
  if (ReadDDSField(header, dfFourCC) == MakeMagic("DX10")) {
    if (header.size() < kDDSExtendedHeaderSize)
      Refuse("DDS file is shorter than its extended header: ", aFileName);
    dataOffset = kDDSExtendedHeaderSize;
    return static_cast<std::uint8_t>(ReadDDSField(header, dfDXGIFormat));
  }
  if (const std::optional<std::uint8_t> format = LegacyDXGIFormat(header)) return *format;
  if (ReadDDSField(header, dfPixelFormatFlags) & kPixelFormatRGB)
    throw EBSArchiveError("Unsupported uncompressed DDS format");
  throw EBSArchiveError("Unsupported DDS format");
}

bool IsCubeMap(std::span<const std::uint8_t> header, std::size_t dataOffset) {
  if (ReadDDSField(header, dfCaps2) & kCaps2CubeMap) return true;
  return dataOffset == kDDSExtendedHeaderSize &&
         (ReadDDSField(header, dfMiscFlag) & kMiscFlagTextureCube) != 0;
}

// A texture record has no array size and no depth: such textures would come back as their
// first slice followed by stray bytes.
bool IsArrayOrVolume(std::span<const std::uint8_t> header, std::size_t dataOffset) {
  if (dataOffset == kDDSExtendedHeaderSize && ReadDDSField(header, dfArraySize) != 1) return true;
  return (ReadDDSField(header, dfCaps2) & kCaps2Volume) != 0 && ReadDDSField(header, dfDepth) > 1;
}

}  // namespace

TDDSTexture InspectDDS(std::span<const std::uint8_t> aData, std::string_view aFileName) {
  if (aData.size() < kDDSHeaderSize || ReadDDSField(aData, 0) != kDDSMagic)
    Refuse("Not a valid DDS file: ", aFileName);
  TDDSTexture texture;
  texture.DXGIFormat = SelectFormat(aData, texture.DataOffset, aFileName);
  const unsigned bits = BitsPerPixel(texture.DXGIFormat);
  if (bits == 0) throw EBSArchiveError("Unsupported DDS format");
  if (IsArrayOrVolume(aData, texture.DataOffset))
    Refuse("DDS texture arrays and volume textures cannot be stored in a texture archive: ",
           aFileName);

  const std::uint32_t width = ReadDDSField(aData, dfWidth);
  const std::uint32_t height = ReadDDSField(aData, dfHeight);
  const std::uint32_t mips = ReadDDSField(aData, dfMipMapCount);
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
  if (IsCubeMap(aData, texture.DataOffset)) texture.CubeMaps = kCubeMapsCube;
  return texture;
}

void GetDDSInfo(TBSArchive&, const std::string& aFileName, TDDSInfo& aInfo) {
  std::array<std::uint8_t, kDDSHeaderSize> header{};
  std::size_t got = 0;
  {
    platform::TFileHandle file(platform::ToFsPath(aFileName),
                               platform::TFileMode::fmOpenReadShared);
    got = file.Read(header.data(), header.size());
  }
  if (got < header.size() || ReadDDSField(header, 0) != kDDSMagic)
    Refuse("Not a valid DDS file: ", aFileName);
  aInfo.Width = static_cast<std::int32_t>(ReadDDSField(header, dfWidth));
  aInfo.Height = static_cast<std::int32_t>(ReadDDSField(header, dfHeight));
  aInfo.MipMaps = static_cast<std::int32_t>(ReadDDSField(header, dfMipMapCount));
}

}  // namespace vesk
