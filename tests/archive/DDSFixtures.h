#pragma once
// DDS files built in the tests, and the texture-shape callback that reads them from memory.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "archive/BSArchive.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/support/TestSupport.h"

namespace vesk::test {

struct DDSFields {
  std::uint32_t Width = 256;
  std::uint32_t Height = 256;
  std::uint32_t Mips = 1;
  std::string FourCC = "DXT1";  // empty: uncompressed RGB
  std::uint32_t BitCount = 0;   // RGB bit count of uncompressed data
  bool Alpha = false;
  // Red, green, blue and alpha masks of uncompressed data; unset: B8G8R8(A8) for 24 and 32
  // bits (the alpha mask with Alpha), R8 for 8 bits.
  std::optional<std::array<std::uint32_t, 4>> Masks = std::nullopt;
  std::uint32_t DXGI = 0;  // the extended header's format, when FourCC is "DX10"
  bool Cube = false;
  std::uint32_t ArraySize = 1;  // the extended header's, when FourCC is "DX10"
  bool Volume = false;
  std::uint32_t Depth = 0;
};

// The header of such a file: 128 bytes, 148 with the extended header.
Bytes MakeDDSHeader(const DDSFields& fields);
// Length of a mip chain whose level i has (W >> i) x (H >> i) pixels (at least 1 x 1).
std::size_t MipChainSize(std::uint32_t width, std::uint32_t height, std::uint32_t mips,
                         unsigned bitsPerPixel);
// A complete DDS file: header and `pixelBytes` of deterministic pixel data.
Bytes MakeDDS(const DDSFields& fields, std::size_t pixelBytes, std::uint32_t seed = 1,
              bool compressible = true);
// A complete DDS file whose pixel data is a whole mip chain.
Bytes MakeTexture(const DDSFields& fields, unsigned bitsPerPixel, std::uint32_t seed = 1);

// A DDS callback that answers from the headers of in-memory files, by list entry.
TBSFileDDSInfoProc InfoFromMemory(std::map<std::string, Bytes> textures);

// Creates, fills and saves a texture archive (name -> DDS file), adding in map order; returns
// the records as they were before saving.
std::vector<TBSFileFO4> WriteTextureArchive(const std::string& path,
                                            const std::map<std::string, Bytes>& textures,
                                            ArchiveOptions options = {});

}  // namespace vesk::test
