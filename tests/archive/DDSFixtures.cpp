/*
 * Builds DDS files in memory, field by field, and packs them into texture archives for the tests.
 * A header starts as zeros and gets only the fields that DDSFields describes; deterministic pixel
 * bytes are then appended. The shape callback reads sizes back from those same headers, so the
 * archive writer needs no DDS files on disk.
 */
#include "tests/archive/DDSFixtures.h"

#include <algorithm>

namespace vesk::test {
namespace {

// Stores the lowest byte first, as DDS does: 124 becomes 7C 00 00 00. The four bytes must already
// exist.
void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes no terminator, and copies zeros inside the text, as a code such as "BC7\0" needs.
void PutText(Bytes& bytes, std::size_t offset, const std::string& text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Masks set explicitly win, even when all are zero. Bit counts other than 8, 24 and 32 have no
// default and give zeros.
std::array<std::uint32_t, 4> MasksOf(const DDSFields& fields) {
  if (fields.Masks) return *fields.Masks;
  if (fields.BitCount == 8) return {0xFF, 0, 0, 0};
  if (fields.BitCount != 24 && fields.BitCount != 32) return {};
  return {0x00FF0000, 0x0000FF00, 0x000000FF, fields.Alpha ? 0xFF000000 : 0};
}

}  // namespace

// The sizes are 4 bytes of magic plus a 124-byte header, and 20 more for the extended one. The
// flags at offset 8 and the pitch at 20 stay zero.
Bytes MakeDDSHeader(const DDSFields& fields) {
  const bool extended = fields.FourCC == "DX10";
  Bytes header(extended ? 148 : 128);
  PutText(header, 0, "DDS ");
  PutU32(header, 4, 124);
  PutU32(header, 12, fields.Height);
  PutU32(header, 16, fields.Width);
  PutU32(header, 28, fields.Mips);
  PutU32(header, 76, 32);
  if (fields.FourCC.empty()) {
    PutU32(header, 80, 0x40 | (fields.Alpha ? 0x1 : 0));
    PutU32(header, 88, fields.BitCount);
    const auto masks = MasksOf(fields);
    for (std::size_t i = 0; i < masks.size(); ++i) PutU32(header, 92 + 4 * i, masks[i]);
  } else {
    PutU32(header, 80, 0x4);
    PutText(header, 84, fields.FourCC);
  }
  PutU32(header, 108, 0x1000);
  // The cube value combines the cube map flag with the flags of all six faces.
  PutU32(header, 112, (fields.Cube ? 0xFE00 : 0) | (fields.Volume ? 0x200000 : 0));
  if (fields.Volume) PutU32(header, 24, fields.Depth);
  if (extended) {
    PutU32(header, 128, fields.DXGI);
    PutU32(header, 132, 3);  // a 2D texture
    PutU32(header, 136, fields.Cube ? 0x4 : 0);
    PutU32(header, 140, fields.ArraySize);
  }
  return header;
}

// Zero mips count as one level. At 8 bits per pixel a 4 x 1 texture with 3 levels takes 4 + 2 + 1
// = 7 bytes, as the height stays at 1.
std::size_t MipChainSize(std::uint32_t width, std::uint32_t height, std::uint32_t mips,
                         unsigned bitsPerPixel) {
  std::size_t size = 0;
  for (std::uint32_t i = 0; i < std::max(mips, 1u); ++i)
    size += std::size_t{std::max(width >> i, 1u)} * std::max(height >> i, 1u) * bitsPerPixel / 8;
  return size;
}

// The pixel length is not checked against the fields, which lets tests build files that are too
// short.
Bytes MakeDDS(const DDSFields& fields, std::size_t pixelBytes, std::uint32_t seed,
              bool compressible) {
  Bytes file = MakeDDSHeader(fields);
  const Bytes pixels = MakeBytes(pixelBytes, seed, compressible);
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// Counts a single face or slice, whatever Cube, ArraySize and Depth say; the bits per pixel must
// suit the format.
Bytes MakeTexture(const DDSFields& fields, unsigned bitsPerPixel, std::uint32_t seed) {
  return MakeDDS(fields, MipChainSize(fields.Width, fields.Height, fields.Mips, bitsPerPixel),
                 seed);
}

// The callback owns its copy of the files. A name that isn't in the map makes at() throw.
TBSFileDDSInfoProc InfoFromMemory(std::map<std::string, Bytes> textures) {
  return
      [textures = std::move(textures)](TBSArchive&, const std::string& aFileName, TDDSInfo& aInfo) {
        const Bytes& header = textures.at(aFileName);
        aInfo.Width = static_cast<std::int32_t>(ReadU32(header, 16));
        aInfo.Height = static_cast<std::int32_t>(ReadU32(header, 12));
        aInfo.MipMaps = static_cast<std::int32_t>(ReadU32(header, 28));
      };
}

std::vector<TBSFileFO4> WriteTextureArchive(const std::string& path,
                                            const std::map<std::string, Bytes>& textures,
                                            ArchiveOptions options) {
  TBSArchive archive;
  archive.SetCompress(options.Compress);
  archive.SetShareData(options.ShareData);
  // Set before CreateArchive, which asks for the shape of the textures.
  archive.SetDDSInfoProc(InfoFromMemory(textures));
  std::vector<std::string> names;
  for (const auto& [name, data] : textures) names.push_back(name);
  archive.CreateArchive(path, baFO4dds, names);
  for (const auto& [name, data] : textures) archive.AddFile(name, data);
  std::vector<TBSFileFO4> written = archive.FilesFO4();
  archive.Save();
  return written;
}

}  // namespace vesk::test
