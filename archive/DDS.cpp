/*
 * Turns the header of a DDS texture into the values a texture archive records, or refuses the
 * texture with a message that names its file. InspectDDS works on bytes already in memory: it
 * settles the pixel format first, since the data offset found there tells the later array and cube
 * map checks whether an extended header exists, and then checks the dimensions against the limits.
 * GetDDSInfo is the lighter route, reading a header from disk and reporting its size fields
 * unjudged.
 */
#include "archive/DDS.h"

#include <cstdio>
#include <optional>

#include "archive/ArchiveError.h"
#include "platform/File.h"
#include "platform/Paths.h"

namespace vesk {
namespace {

// Exclusive limit in bytes: a 16384x8192 texture at 32 bits per pixel comes to exactly 512 MiB and
// is refused.
constexpr std::uint64_t kTopMipLimit = std::uint64_t{512} << 20;

[[noreturn]] void Refuse(std::string_view reason, std::string_view aFileName) {
  throw EBSArchiveError(std::string(reason) + std::string(aFileName));
}

std::string Hex8(std::uint32_t value) {
  // Eight digits and the terminating zero.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// A four-character code as text where it is one ("BC7\0" shows its zero), else as a number.
std::string FourCCText(std::uint32_t code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    // The lowest byte holds the first character, so 0x31545844 reads as DXT1.
    const auto c = static_cast<unsigned char>(code >> (8 * i));
    if (c == 0) {
      text += "\\0";
    } else if (c < 0x20 || c > 0x7E) {
      // One unprintable byte drops the text gathered so far and shows the whole code as a number.
      return "0x" + Hex8(code);
    } else {
      text += static_cast<char>(c);
    }
  }
  return '"' + text + '"';
}

std::string DXGIText(std::uint32_t format) {
  std::string text = "DXGI format " + std::to_string(format);
  // DXGIName takes a single byte; without this test 327 would be cut to 71 and printed under
  // another format's name.
  if (format <= UINT8_MAX) {
    const std::string name = DXGIName(static_cast<std::uint8_t>(format));
    if (name.starts_with("DXGI_FORMAT_")) text += " (" + name + ")";
  }
  return text;
}

// What a header holds, in the words of its own fields.
std::string FoundFormat(std::span<const std::uint8_t> header) {
  const std::uint32_t flags = ReadDDSField(header, dfPixelFormatFlags);
  if (ReadDDSField(header, dfFourCC) == MakeMagic("DX10"))
    return DXGIText(ReadDDSField(header, dfDXGIFormat));
  if (flags & kPixelFormatRGB) {
    const bool alpha = (flags & kPixelFormatAlpha) != 0;
    std::string text = std::to_string(ReadDDSField(header, dfRGBBitCount)) + "-bit " +
                       (alpha ? "RGBA" : "RGB") + " (masks";
    // The masks lie four bytes apart starting with red; the fourth, alpha, is shown only when the
    // flags announce it.
    for (std::size_t i = 0; i < (alpha ? 4u : 3u); ++i)
      text += " " + Hex8(ReadDDSField(header, dfRedMask + 4 * i));
    return text + ")";
  }
  if (const std::uint32_t code = ReadDDSField(header, dfFourCC))
    return "four-character code " + FourCCText(code);
  return "a pixel format without four-character code or RGB data (flags " + Hex8(flags) + ")";
}

// Names the file, what it holds, and what the archive would take instead.
[[noreturn]] void RefuseFormat(std::span<const std::uint8_t> header, std::string_view aFileName) {
  const bool rgb = ReadDDSField(header, dfFourCC) != MakeMagic("DX10") &&
                   (ReadDDSField(header, dfPixelFormatFlags) & kPixelFormatRGB) != 0;
  throw EBSArchiveError(std::string(aFileName) + ": " + FoundFormat(header) +
                        " has no texture-archive format; save it as " +
                        (rgb ? "32-bit BGRA or BGRX, or block-compressed"
                             : "block-compressed BC1-BC5 or BC7, or as 8- or 32-bit uncompressed"));
}

// The DXGI format of a header: the extended header's, or the one its legacy pixel format states.
std::uint8_t SelectFormat(std::span<const std::uint8_t> header, std::size_t& dataOffset,
                          std::string_view aFileName) {
  if (ReadDDSField(header, dfFourCC) == MakeMagic("DX10")) {
    // InspectDDS has checked the length of the basic header only, so this must come before the
    // format field beyond it is read.
    if (header.size() < kDDSExtendedHeaderSize)
      Refuse("DDS file is shorter than its extended header: ", aFileName);
    // IsCubeMap and IsArrayOrVolume compare against this value to learn that the extended fields
    // may be read.
    dataOffset = kDDSExtendedHeaderSize;
    return static_cast<std::uint8_t>(ReadDDSField(header, dfDXGIFormat));
  }
  if (const std::optional<std::uint8_t> format = LegacyDXGIFormat(header)) return *format;
  RefuseFormat(header, aFileName);
}

bool IsCubeMap(std::span<const std::uint8_t> header, std::size_t dataOffset) {
  if (ReadDDSField(header, dfCaps2) & kCaps2CubeMap) return true;
  return dataOffset == kDDSExtendedHeaderSize &&
         (ReadDDSField(header, dfMiscFlag) & kMiscFlagTextureCube) != 0;
}

// A texture record has no array size and no depth: such textures would come back as their
// first slice followed by stray bytes.
bool IsArrayOrVolume(std::span<const std::uint8_t> header, std::size_t dataOffset) {
  // An array size of 0 is refused too, not just sizes above 1.
  if (dataOffset == kDDSExtendedHeaderSize && ReadDDSField(header, dfArraySize) != 1) return true;
  // A volume flag with depth 0 or 1 passes, as there is just one slice to keep.
  return (ReadDDSField(header, dfCaps2) & kCaps2Volume) != 0 && ReadDDSField(header, dfDepth) > 1;
}

}  // namespace

TDDSTexture InspectDDS(std::span<const std::uint8_t> aData, std::string_view aFileName) {
  // The length is tested first, so the magic is not read from a shorter buffer.
  if (aData.size() < kDDSHeaderSize || ReadDDSField(aData, 0) != kDDSMagic)
    Refuse("Not a valid DDS file: ", aFileName);
  TDDSTexture texture;
  texture.DXGIFormat = SelectFormat(aData, texture.DataOffset, aFileName);
  const unsigned bits = BitsPerPixel(texture.DXGIFormat);
  // Zero bits means a format whose size is unknown here, and without it the top mip could not be
  // measured.
  if (bits == 0) RefuseFormat(aData, aFileName);
  if (IsArrayOrVolume(aData, texture.DataOffset))
    Refuse("DDS texture arrays and volume textures cannot be stored in a texture archive: ",
           aFileName);

  const std::uint32_t width = ReadDDSField(aData, dfWidth);
  const std::uint32_t height = ReadDDSField(aData, dfHeight);
  const std::uint32_t mips = ReadDDSField(aData, dfMipMapCount);
  if (width > UINT16_MAX || height > UINT16_MAX)
    Refuse("DDS texture is wider or higher than 65535 pixels: ", aFileName);
  if (mips > UINT8_MAX) Refuse("DDS texture has more than 255 mip levels: ", aFileName);
  // Widened before multiplying, because 65535 x 65535 x 32 does not fit in 32 bits; the limit
  // below then makes the narrowing to TopMipSize lossless.
  const std::uint64_t topMip = std::uint64_t{width} * height * bits / 8;
  if (topMip >= kTopMipLimit)
    Refuse("DDS texture's top mip level is 512 MiB or larger: ", aFileName);

  texture.Width = static_cast<std::uint16_t>(width);
  texture.Height = static_cast<std::uint16_t>(height);
  // A header that states no mip count still has its top level, so 0 is recorded as 1.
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
  // Passed on as stored: a count of 0 stays 0 here, unlike in InspectDDS.
  aInfo.MipMaps = static_cast<std::int32_t>(ReadDDSField(header, dfMipMapCount));
}

}  // namespace vesk
