#include <gtest/gtest.h>

#include "archive/DDS.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

using test::Bytes;
using test::DDSFields;
using test::ErrorOf;
using test::ReadU32;

class DDSTest : public test::TempDirTest {
 protected:
  // An archive with one slot, ready for one texture.
  void Create(TBSArchive& archive) {
    archive.SetDDSInfoProc([](TBSArchive&, const std::string&, TDDSInfo& info) {
      info = {64, 64, 1};
    });
    std::vector<std::string> names = {"t"};
    archive.CreateArchive(Path("out.ba2").string(), baFO4dds, names);
  }
};

TEST_F(DDSTest, HeadersSelectTheirFormatAndWherePixelsStart) {
  struct Case {
    const char* what;
    DDSFields fields;
    unsigned bits;
    std::uint8_t format;
  };
  const Case cases[] = {
      {"DXT1", {.FourCC = "DXT1"}, 4, 71},
      {"DXT3", {.FourCC = "DXT3"}, 8, 74},
      {"DXT5", {.FourCC = "DXT5"}, 8, 77},
      {"ATI2", {.FourCC = "ATI2"}, 8, 83},
      {"BC7", {.FourCC = std::string("BC7\0", 4)}, 8, 98},
      {"DX10 sRGB", {.FourCC = "DX10", .DXGI = 29}, 32, 29},
      {"DX10 BC1", {.FourCC = "DX10", .DXGI = 0x148}, 4, 72},  // only the low byte counts
      {"RGB32 with alpha", {.FourCC = "", .BitCount = 32, .Alpha = true}, 32, 87},
      {"RGB32 without alpha", {.FourCC = "", .BitCount = 32}, 32, 88},
      {"R8", {.FourCC = "", .BitCount = 8}, 8, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes dds = test::MakeTexture(c.fields, c.bits);
    TBSArchive archive;
    Create(archive);
    archive.AddFile("textures\\t.dds", dds);
    const TBSFileFO4& record = archive.FilesFO4()[0];
    EXPECT_EQ(record.DXGIFormat, c.format);
    EXPECT_EQ(record.Width, 256);
    EXPECT_EQ(record.CubeMaps, 0x0800);
    ASSERT_EQ(record.TexChunks.size(), 1u);
    EXPECT_EQ(record.TexChunks[0].Size, dds.size() - test::MakeDDSHeader(c.fields).size());
  }
}

TEST_F(DDSTest, RefusedTexturesNameTheirFault) {
  const std::string name = "textures\\t.dds";
  Bytes wrongMagic = test::MakeTexture({}, 4);
  wrongMagic[0] = 'X';
  Bytes shortExtended = test::MakeDDSHeader({.FourCC = "DX10", .DXGI = 71});
  shortExtended.resize(140);
  struct Case {
    const char* what;
    Bytes data;
    std::string message;
  };
  const Case cases[] = {
      {"DX10 format 2", test::MakeTexture({.FourCC = "DX10", .DXGI = 2}, 128),
       "Unsupported DDS format"},
      {"ATI1", test::MakeTexture({.FourCC = "ATI1"}, 4), "Unsupported DDS format"},
      {"no format at all", test::MakeTexture({.FourCC = std::string(4, '\0')}, 4),
       "Unsupported DDS format"},
      {"RGB24", test::MakeTexture({.FourCC = "", .BitCount = 24}, 24),
       "Unsupported uncompressed DDS format"},
      {"short header", Bytes(127, 'D'), "Not a valid DDS file: " + name},
      {"wrong magic", wrongMagic, "Not a valid DDS file: " + name},
      {"short extended header", shortExtended,
       "DDS file is shorter than its extended header: " + name},
      {"short mip levels",
       test::MakeDDS({.Width = 1024, .Height = 1024, .Mips = 11}, 1024 * 1024 / 2 + 10),
       "DDS file is shorter than its mip levels: " + name},
      {"too wide", test::MakeDDS({.Width = 65536, .Height = 4}, 10),
       "DDS texture is wider or higher than 65535 pixels: " + name},
      {"too many mips", test::MakeDDS({.Mips = 256}, 10),
       "DDS texture has more than 255 mip levels: " + name},
      {"top mip of 512 MiB",
       test::MakeDDS({.Width = 16384, .Height = 8192, .FourCC = "", .BitCount = 32}, 10),
       "DDS texture's top mip level is 512 MiB or larger: " + name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBSArchive archive;
    Create(archive);
    EXPECT_EQ(ErrorOf([&] { archive.AddFile(name, c.data); }), c.message);
    EXPECT_EQ(ErrorOf([&] { archive.Save(); }), "Archived file has no data: " + name);
  }
  // Just under the limits is fine.
  TBSArchive archive;
  Create(archive);
  archive.AddFile(name, test::MakeDDS({.Width = 65535, .Height = 1, .Mips = 255}, 65535 / 2 + 100));
}

TEST(DDSHeaderTest, RebuiltHeaderDescribesTheFormat) {
  struct Case {
    std::uint8_t format;
    std::uint16_t width, height, cube;
    std::uint32_t linearSize, flags;
    const char* fourCC;
    std::uint32_t bits, red, green, blue, caps2;
  };
  const Case cases[] = {
      {71, 1024, 1024, 0x0800, 524288, 0x4, "DXT1", 0, 0, 0, 0, 0},
      {72, 64, 32, 0x0800, 1024, 0x4, "DXT1", 0, 0, 0, 0, 0},
      {74, 64, 64, 0x0800, 4096, 0x4, "DXT3", 0, 0, 0, 0, 0},
      {77, 1024, 1024, 0x0801, 1048576, 0x4, "DXT5", 0, 0, 0, 0, 0xFE00},
      {83, 32, 32, 0x0800, 1024, 0x4, "ATI2", 0, 0, 0, 0, 0},
      {98, 16, 16, 0x0800, 256, 0x4, "BC7\0", 0, 0, 0, 0, 0},
      {99, 16, 16, 0x0801, 256, 0x4, "BC7\0", 0, 0, 0, 0, 0xFE00},
      {61, 256, 256, 0x0800, 65536, 0x40, "\0\0\0\0", 8, 0xFF, 0, 0, 0},
      {87, 8, 4, 0x0800, 128, 0x40, "\0\0\0\0", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
      {91, 8, 4, 0x0800, 128, 0x40, "\0\0\0\0", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
      {28, 64, 64, 0x0800, 0, 0, "\0\0\0\0", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    TBSFileFO4 record;
    record.DXGIFormat = c.format;
    record.Width = c.width;
    record.Height = c.height;
    record.NumMips = 7;
    record.CubeMaps = c.cube;
    const auto rebuilt = RebuildDDSHeader(record);
    const Bytes header(rebuilt.begin(), rebuilt.end());
    Bytes expected(128);
    auto put = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) expected[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, MakeMagic("DDS "));
    put(4, 124);
    put(8, 0x000A1007);
    put(12, c.height);
    put(16, c.width);
    put(20, c.linearSize);
    put(28, 7);
    put(76, 32);
    put(80, c.flags);
    std::copy(c.fourCC, c.fourCC + 4, expected.begin() + 84);
    put(88, c.bits);
    put(92, c.red);
    put(96, c.green);
    put(100, c.blue);
    put(108, 0x00401000);
    put(112, c.caps2);
    EXPECT_EQ(header, expected);
  }
}

TEST(DDSHeaderTest, FormatNamesFollowTheDXGINumbering) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0, "DXGI_FORMAT_UNKNOWN"},         {28, "DXGI_FORMAT_R8G8B8A8_UNORM"},
      {61, "DXGI_FORMAT_R8_UNORM"},       {71, "DXGI_FORMAT_BC1_UNORM"},
      {88, "DXGI_FORMAT_B8G8R8X8_UNORM"}, {98, "DXGI_FORMAT_BC7_UNORM"},
      {106, "DXGI_FORMAT_420_OPAQUE"},    {115, "DXGI_FORMAT_B4G4R4A4_UNORM"},
      {116, "DXGI_FORMAT_P208"},          {118, "DXGI_FORMAT_V408"},
      {119, "DXGI format 119"},
  };
  for (const auto& [format, name] : cases) {
    TBSFileFO4 record;
    record.DXGIFormat = format;
    EXPECT_EQ(record.DXGIFormatName(), name);
  }
  EXPECT_EQ(static_cast<int>(DXGI_FORMAT_BC7_UNORM_SRGB), 99);
}

TEST_F(DDSTest, GetDDSInfoReadsTheShapeAndRefusesWhatIsNoDDS) {
  TBSArchive archive;
  const std::string good = Path("good.dds").string();
  test::WriteFileBytes(good, test::MakeDDS({.Width = 300, .Height = 70000, .Mips = 0}, 0));
  TDDSInfo info{1, 1, 1};
  GetDDSInfo(archive, good, info);
  EXPECT_EQ(info.Width, 300);
  EXPECT_EQ(info.Height, 70000);
  EXPECT_EQ(info.MipMaps, 0);

  Bytes other = test::MakeDDS({}, 10);
  other[3] = 'X';
  for (const Bytes& bad : {Bytes(100, 'D'), other}) {
    const std::string path = Path("bad.dds").string();
    test::WriteFileBytes(path, bad);
    EXPECT_EQ(ErrorOf([&] { GetDDSInfo(archive, path, info); }), "Not a valid DDS file: " + path);
    archive.SetDDSInfoProc(GetDDSInfo);
    std::vector<std::string> names = {good, path};
    const std::string output = Path("out.ba2").string();
    EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(output, baFO4dds, names); }),
              "Not a valid DDS file: " + path);
    EXPECT_FALSE(std::filesystem::exists(output + ".tmp"));
  }
}

}  // namespace
}  // namespace vesk
