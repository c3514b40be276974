// Every format a texture archive accepts, from every header that states it, comes back from
// extraction with a header that states it exactly, and packs again to the same archive.
#include <gtest/gtest.h>

#include "archive/DDS.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

using test::Bytes;
using test::DDSFields;

constexpr std::array<std::uint32_t, 4> kBGRA = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
constexpr std::array<std::uint32_t, 4> kBGRX = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
constexpr std::array<std::uint32_t, 4> kRGBA = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
constexpr std::array<std::uint32_t, 4> kR8 = {0xFF, 0, 0, 0};

// A stored format: how its pixels are laid out, the legacy pixel format that states it on
// extraction (none: the "DX10" extended header), and the legacy headers adding takes for it.
struct StoredFormat {
  std::uint8_t Format;
  unsigned BlockBytes;  // per 4 x 4 block; 0 for uncompressed formats
  unsigned Bits;        // per pixel, uncompressed formats
  std::optional<DDSFields> Written;
  std::vector<DDSFields> LegacyInputs;
};

DDSFields Code(const char* fourCC) {
  return {.FourCC = std::string(fourCC, 4)};
}
DDSFields Rgb(std::uint32_t bits, std::array<std::uint32_t, 4> masks) {
  return {.FourCC = "", .BitCount = bits, .Alpha = masks[3] != 0, .Masks = masks};
}

const std::vector<StoredFormat>& StoredFormats() {
  static const std::vector<StoredFormat> kFormats = {
      {28, 0, 32, Rgb(32, kRGBA), {Rgb(32, kRGBA)}},
      {29, 0, 32, {}, {}},
      {31, 0, 32, {}, {}},
      {61, 0, 8, Rgb(8, kR8), {Rgb(8, kR8)}},
      {71, 8, 0, Code("DXT1"), {Code("DXT1")}},
      {72, 8, 0, {}, {}},
      {74, 16, 0, Code("DXT3"), {Code("DXT3")}},
      {75, 16, 0, {}, {}},
      {77, 16, 0, Code("DXT5"), {Code("DXT5")}},
      {78, 16, 0, {}, {}},
      {80, 8, 0, {}, {Code("ATI1"), Code("BC4U")}},
      {81, 8, 0, {}, {Code("BC4S")}},
      {83, 16, 0, Code("ATI2"), {Code("ATI2"), Code("BC5U")}},
      {84, 16, 0, {}, {Code("BC5S")}},
      {87, 0, 32, Rgb(32, kBGRA), {Rgb(32, kBGRA)}},
      {88, 0, 32, Rgb(32, kBGRX), {Rgb(32, kBGRX)}},
      {91, 0, 32, {}, {}},
      {93, 0, 32, {}, {}},
      {98, 16, 0, Code("BC7\0"), {Code("BC7\0")}},
      {99, 16, 0, {}, {}},
  };
  return kFormats;
}

struct Shape {
  std::uint32_t Width, Height, Mips;  // Mips as the header says: 0 means one level
  bool Cube;
};

// Plain, non-power-of-two, 1 x 1, a header without a mip count, mip levels cut into chunks of
// their own, and a cube map.
constexpr Shape kShapes[] = {
    {1, 1, 1, false}, {37, 19, 0, false}, {520, 514, 3, false}, {16, 16, 5, true}};

std::uint32_t Level(std::uint32_t side, std::uint32_t mip) {
  return std::max(side >> mip, 1u);
}

// Byte length of one mip level as a reader lays it out: whole blocks for block-compressed data.
std::size_t LevelSize(const StoredFormat& f, std::uint32_t width, std::uint32_t height) {
  if (f.BlockBytes == 0) return std::size_t{width} * height * f.Bits / 8;
  return std::size_t{(width + 3) / 4} * ((height + 3) / 4) * f.BlockBytes;
}

std::size_t PixelBytes(const StoredFormat& f, const Shape& s) {
  std::size_t face = 0;
  for (std::uint32_t mip = 0; mip < std::max(s.Mips, 1u); ++mip)
    face += LevelSize(f, Level(s.Width, mip), Level(s.Height, mip));
  return face * (s.Cube ? 6 : 1);
}

DDSFields WithShape(DDSFields fields, const Shape& s) {
  fields.Width = s.Width;
  fields.Height = s.Height;
  fields.Mips = s.Mips;
  fields.Cube = s.Cube;
  return fields;
}

Bytes Input(const StoredFormat& f, const DDSFields& form, const Shape& s) {
  return test::MakeDDS(WithShape(form, s), PixelBytes(f, s), f.Format);
}

// The header a reader needs, field by field, as the DDS documentation describes it.
Bytes ExpectedHeader(const StoredFormat& f, const Shape& s) {
  const std::uint32_t mips = std::max(s.Mips, 1u);
  const bool compressed = f.BlockBytes != 0;
  Bytes header(f.Written ? 128 : 148);
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, MakeMagic("DDS "));
  put(4, 124);
  put(8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | (compressed ? 0x80000 : 0x8));
  put(12, s.Height);
  put(16, s.Width);
  put(20, compressed ? static_cast<std::uint32_t>(LevelSize(f, s.Width, s.Height))
                     : s.Width * f.Bits / 8);
  put(28, mips);
  put(76, 32);
  put(108, 0x1000 | (mips > 1 ? 0x400008 : 0) | (s.Cube ? 0x8 : 0));
  put(112, s.Cube ? 0xFE00 : 0);
  if (!f.Written) {
    put(80, 0x4);
    put(84, MakeMagic("DX10"));
    put(128, f.Format);
    put(132, 3);  // a 2D texture
    put(136, s.Cube ? 0x4 : 0);
    put(140, 1);
    return header;
  }
  const DDSFields& w = *f.Written;
  if (w.FourCC.empty()) {
    put(80, 0x40 | (w.Alpha ? 0x1 : 0));
    put(88, w.BitCount);
    for (std::size_t i = 0; i < 4; ++i) put(92 + 4 * i, (*w.Masks)[i]);
  } else {
    put(80, 0x4);
    std::copy(w.FourCC.begin(), w.FourCC.end(), header.begin() + 84);
  }
  return header;
}

class TextureRoundTripTest : public test::TempDirTest {
 protected:
  // Packs one texture alone and returns the archive's bytes.
  Bytes Pack(const Bytes& dds, bool compress) {
    const std::string path = Path("t.ba2").string();
    test::WriteTextureArchive(path, {{"textures\\t.dds", dds}}, {.Compress = compress});
    return test::ReadFileBytes(path);
  }
  Bytes Extract(std::uint8_t& storedFormat) {
    TBSArchive reader;
    reader.LoadFromFile(Path("t.ba2").string());
    storedFormat = reader.FilesFO4().at(0).DXGIFormat;
    return reader.ExtractFileData("textures\\t.dds");
  }
};

TEST_F(TextureRoundTripTest, EveryAcceptedFormatComesBackExactlyAndPacksAgainToTheSameBytes) {
  for (const StoredFormat& f : StoredFormats()) {
    std::vector<DDSFields> inputs = f.LegacyInputs;
    inputs.push_back({.FourCC = "DX10", .DXGI = f.Format});
    for (const DDSFields& form : inputs) {
      for (const Shape& s : kShapes) {
        SCOPED_TRACE("format " + std::to_string(f.Format) + " from " +
                     (form.FourCC.empty() ? std::to_string(form.BitCount) + "-bit RGB"
                                          : "\"" + form.FourCC + "\"") +
                     ", " + std::to_string(s.Width) + "x" + std::to_string(s.Height) + "/" +
                     std::to_string(s.Mips) + (s.Cube ? " cube" : ""));
        const Bytes dds = Input(f, form, s);
        const bool compress = s.Cube;
        const Bytes archive = Pack(dds, compress);
        std::uint8_t stored = 0;
        const Bytes extracted = Extract(stored);
        EXPECT_EQ(stored, f.Format);
        const Bytes expected = ExpectedHeader(f, s);
        ASSERT_GE(extracted.size(), expected.size());
        EXPECT_EQ(Bytes(extracted.begin(), extracted.begin() + expected.size()), expected);
        const std::size_t inputHeader = test::MakeDDSHeader(form).size();
        EXPECT_TRUE(std::equal(extracted.begin() + expected.size(), extracted.end(),
                               dds.begin() + inputHeader, dds.end()))
            << "pixel data differs";
        EXPECT_EQ(extracted.size() - expected.size(), dds.size() - inputHeader);
        EXPECT_TRUE(Pack(extracted, compress) == archive) << "packing the extracted file differs";
      }
    }
  }
}

}  // namespace
}  // namespace vesk
