/*
 * Tests how textures enter a Fallout 4 texture archive and how their headers are rebuilt on the
 * way out. Most tests open an archive with one slot, add one DDS file made in memory and then look
 * at the stored record or at the error. Others fill a record by hand and check the header or
 * format name derived from it, with no archive involved. The last one reads shapes from files on
 * disk, first directly and then as the callback of CreateArchive.
 */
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
    // The callback gives the same 64 x 64 shape for every file; the tests show that the record
    // takes its real shape from the data added later.
    archive.SetDDSInfoProc([](TBSArchive&, const std::string&, TDDSInfo& info) {
      info = {64, 64, 1};
    });
    // The slot is listed as "t", yet the tests add "textures\t.dds" to it, and errors use that
    // second name.
    std::vector<std::string> names = {"t"};
    archive.CreateArchive(Path("out.ba2").string(), baFO4dds, names);
  }
};

TEST_F(DDSTest, HeadersSelectTheirFormatAndWherePixelsStart) {
  struct Case {
    const char* what;
    DDSFields fields;
    // Bits per pixel, used only to give the file the right amount of pixel data.
    unsigned bits;
    std::uint8_t format;
  };
  // The last number is the DXGI format expected in the record. The DX10 value 0x148 keeps its low
  // byte 0x48, which is 72. "BC7\0" is built with an explicit length, since a plain literal would
  // end at the zero and leave three characters.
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
      {"ATI1", {.FourCC = "ATI1"}, 4, 80},
      {"BC4U", {.FourCC = "BC4U"}, 4, 80},
      {"BC4S", {.FourCC = "BC4S"}, 4, 81},
      {"BC5U", {.FourCC = "BC5U"}, 8, 83},
      {"BC5S", {.FourCC = "BC5S"}, 8, 84},
      {"RGBA order",
       {.FourCC = "",
        .BitCount = 32,
        .Alpha = true,
        .Masks = {{0xFF, 0xFF00, 0xFF0000, 0xFF000000}}},
       32,
       28},
      {"BGRX with a stray alpha mask",
       {.FourCC = "", .BitCount = 32, .Masks = {{0xFF0000, 0xFF00, 0xFF, 0xFF000000}}},
       32,
       88},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes dds = test::MakeTexture(c.fields, c.bits);
    TBSArchive archive;
    Create(archive);
    archive.AddFile("textures\\t.dds", dds);
    const TBSFileFO4& record = archive.FilesFO4()[0];
    EXPECT_EQ(record.DXGIFormat, c.format);
    // 256 is the default width in DDSFields, not the 64 that the callback gave to CreateArchive.
    EXPECT_EQ(record.Width, 256);
    EXPECT_EQ(record.CubeMaps, 0x0800);
    // One small mip level fits in one chunk. The ASSERT stops the test before index 0 is read from
    // an empty list.
    ASSERT_EQ(record.TexChunks.size(), 1u);
    // The chunk holds pixels only. For DXT1 that is 256 * 256 / 2 = 32768 bytes; the header before
    // them takes 128 bytes, or 148 with the extended one, so a wrong start would change the size.
    EXPECT_EQ(record.TexChunks[0].Size, dds.size() - test::MakeDDSHeader(c.fields).size());
  }
}

// Writers of the extended header mark a cube map in it; older readers look only at caps 2.
TEST_F(DDSTest, CubeMapsAreTakenFromEitherHeader) {
  // Six faces of 64 x 64 at 4 bits per pixel: 6 * 2048 = 12288 bytes.
  const std::size_t faces = 6 * test::MipChainSize(64, 64, 1, 4);
  Bytes miscOnly =
      test::MakeDDS({.Width = 64, .Height = 64, .FourCC = "DX10", .DXGI = 71, .Cube = true}, faces);
  // MakeDDSHeader marks a cube in both headers, so each variant has to erase one mark. Here 0xFE00
  // is stored as the bytes 00 FE, and clearing these two removes it.
  miscOnly[112] = miscOnly[113] = 0;  // caps 2
  Bytes capsOnly =
      test::MakeDDS({.Width = 64, .Height = 64, .FourCC = "DX10", .DXGI = 71, .Cube = true}, faces);
  // The flag 0x4 lies in the lowest byte of its field, so clearing one byte is enough.
  capsOnly[136] = 0;  // the extended header's misc flag
  const std::pair<const char*, Bytes> cases[] = {
      {"legacy caps 2", test::MakeDDS({.Width = 64, .Height = 64, .Cube = true}, faces)},
      {"extended header only", miscOnly},
      {"caps 2 beside the extended header", capsOnly},
  };
  for (const auto& [what, dds] : cases) {
    SCOPED_TRACE(what);
    TBSArchive archive;
    Create(archive);
    archive.AddFile("textures\\t.dds", dds);
    EXPECT_EQ(archive.FilesFO4()[0].CubeMaps, kCubeMapsCube);
  }
}

// Each refusal must name the file and say what is wrong with it, and for a format also what to
// save it as instead. The texts are compared whole, so changing a message means changing it here
// too.
TEST_F(DDSTest, RefusedTexturesNameTheirFault) {
  const std::string name = "textures\\t.dds";
  Bytes wrongMagic = test::MakeTexture({}, 4);
  wrongMagic[0] = 'X';
  Bytes shortExtended = test::MakeDDSHeader({.FourCC = "DX10", .DXGI = 71});
  // At 140 bytes the file has a complete basic header that announces the extended one, but not the
  // 148 bytes this needs.
  shortExtended.resize(140);
  struct Case {
    const char* what;
    Bytes data;
    std::string message;
  };
  // The format cases carry full pixel data, so only the format can be at fault. The short files
  // miss narrowly: 32767 bytes for a top level of 32768, and 10 bytes after a complete top level
  // of 524288. The oversized ones hold just 10 bytes of pixels and still get the message about
  // their limit, so the limits must be checked before the length. 16384 x 8192 pixels of 4 bytes
  // are exactly 512 MiB, the first size refused.
  const Case cases[] = {
      {"DX10 format 2", test::MakeTexture({.FourCC = "DX10", .DXGI = 2}, 128),
       name + ": DXGI format 2 (DXGI_FORMAT_R32G32B32A32_FLOAT) has no texture-archive format; "
              "save it as block-compressed BC1-BC5 or BC7, or as 8- or 32-bit uncompressed"},
      {"DX10 BC6H", test::MakeTexture({.FourCC = "DX10", .DXGI = 95}, 8),
       name + ": DXGI format 95 (DXGI_FORMAT_BC6H_UF16) has no texture-archive format; save it as "
              "block-compressed BC1-BC5 or BC7, or as 8- or 32-bit uncompressed"},
      {"DX10 format 300", test::MakeTexture({.FourCC = "DX10", .DXGI = 300}, 8),
       name + ": DXGI format 300 has no texture-archive format; save it as block-compressed "
              "BC1-BC5 or BC7, or as 8- or 32-bit uncompressed"},
      {"DXT2", test::MakeTexture({.FourCC = "DXT2"}, 8),
       name + ": four-character code \"DXT2\" has no texture-archive format; save it as "
              "block-compressed BC1-BC5 or BC7, or as 8- or 32-bit uncompressed"},
      {"a Direct3D format number as code",
       test::MakeTexture({.FourCC = std::string("\x15\0\0\0", 4)}, 64),
       name + ": four-character code 0x00000015 has no texture-archive format; save it as "
              "block-compressed BC1-BC5 or BC7, or as 8- or 32-bit uncompressed"},
      {"RGB32 of 10-bit channels",
       test::MakeTexture({.FourCC = "",
                          .BitCount = 32,
                          .Alpha = true,
                          .Masks = {{0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}}},
                         32),
       name + ": 32-bit RGBA (masks 3FF00000 000FFC00 000003FF C0000000) has no texture-archive "
              "format; save it as 32-bit BGRA or BGRX, or block-compressed"},
      {"RGBA order without alpha",
       test::MakeTexture({.FourCC = "", .BitCount = 32, .Masks = {{0xFF, 0xFF00, 0xFF0000, 0}}},
                         32),
       name + ": 32-bit RGB (masks 000000FF 0000FF00 00FF0000) has no texture-archive format; save "
              "it as 32-bit BGRA or BGRX, or block-compressed"},
      {"RGB32 without masks",
       test::MakeTexture({.FourCC = "", .BitCount = 32, .Masks = {{0, 0, 0, 0}}}, 32),
       name + ": 32-bit RGB (masks 00000000 00000000 00000000) has no texture-archive format; save "
              "it as 32-bit BGRA or BGRX, or block-compressed"},
      {"R3G3B2",
       test::MakeTexture({.FourCC = "", .BitCount = 8, .Masks = {{0xE0, 0x1C, 0x3, 0}}}, 8),
       name + ": 8-bit RGB (masks 000000E0 0000001C 00000003) has no texture-archive format; save "
              "it as 32-bit BGRA or BGRX, or block-compressed"},
      {"no format at all", test::MakeTexture({.FourCC = std::string(4, '\0')}, 4),
       name + ": a pixel format without four-character code or RGB data (flags 00000004) has no "
              "texture-archive format; save it as block-compressed BC1-BC5 or BC7, or as 8- or "
              "32-bit uncompressed"},
      {"RGB24", test::MakeTexture({.FourCC = "", .BitCount = 24}, 24),
       name + ": 24-bit RGB (masks 00FF0000 0000FF00 000000FF) has no texture-archive format; save "
              "it as 32-bit BGRA or BGRX, or block-compressed"},
      {"short header", Bytes(127, 'D'), "Not a valid DDS file: " + name},
      {"wrong magic", wrongMagic, "Not a valid DDS file: " + name},
      {"short extended header", shortExtended,
       "DDS file is shorter than its extended header: " + name},
      {"one chunk shorter than its top mip level",
       test::MakeDDS({.Width = 256, .Height = 256, .Mips = 9}, 256 * 256 / 2 - 1),
       "DDS file is shorter than its mip levels: " + name},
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
    // The refused texture must not fill the slot. Save then fails too, instead of writing an
    // archive with an empty entry.
    EXPECT_EQ(ErrorOf([&] { archive.Save(); }), "Archived file has no data: " + name);
  }
  // Just under the limits is fine.
  TBSArchive archive;
  // A fresh archive, because the ones in the loop were local to it and held a refused texture.
  Create(archive);
  // 65535 pixels and 255 levels are the largest values accepted, with 32767 + 100 = 32867 bytes of
  // pixels. An exception here would fail the test, so no EXPECT is needed.
  archive.AddFile(name, test::MakeDDS({.Width = 65535, .Height = 1, .Mips = 255}, 65535 / 2 + 100));
}

// The formats adding accepts are checked header by header in TextureRoundTripTest; an archive
// written elsewhere may hold others, which still come back stating their own format.
TEST(DDSHeaderTest, RebuiltHeadersStateSizesAndAnyStoredFormat) {
  struct Case {
    std::uint8_t format;
    std::uint16_t width, height;
    std::size_t headerSize;
    // One header field holds either the size of the top level or the pitch of a row, and the flags
    // must say which.
    std::uint32_t flags, pitchOrLinearSize;
  };
  // 0xA1007 announces a linear size and 0x2100F a pitch; 0x21007 announces neither, so the field
  // stays 0. BC6H at 8 x 8 has four blocks of 16 bytes, which gives 64, and a row of three 32-bit
  // pixels has a pitch of 12. Formats 95 and 2 get the longer header of 148 bytes.
  const Case cases[] = {
      {71, 1024, 1024, 128, 0xA1007, 524288},  // BC1: the whole top level
      {77, 1024, 1024, 128, 0xA1007, 1048576},
      {71, 5, 3, 128, 0xA1007, 16},       // whole 4 x 4 blocks: 2 x 1 of 8 bytes
      {61, 256, 256, 128, 0x2100F, 256},  // uncompressed: the pitch of one row
      {87, 3, 2, 128, 0x2100F, 12},
      {95, 8, 8, 148, 0xA1007, 64},  // BC6H, which adding refuses
      {2, 4, 4, 148, 0x21007, 0},    // a layout not known here: no size given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    TBSFileFO4 record;
    record.DXGIFormat = c.format;
    record.Width = c.width;
    record.Height = c.height;
    record.NumMips = 1;
    // A flat texture, so no cube map flags mix into the header.
    record.CubeMaps = kCubeMapsFlat;
    const TRebuiltDDSHeader rebuilt = RebuildDDSHeader(record);
    const Bytes header(rebuilt.begin(), rebuilt.end());
    // An ASSERT, because the reads below use fixed offsets into the header.
    ASSERT_EQ(header.size(), c.headerSize);
    EXPECT_EQ(ReadU32(header, 8), c.flags);
    EXPECT_EQ(ReadU32(header, 20), c.pitchOrLinearSize);
    EXPECT_EQ(ReadU32(header, 108), 0x1000u);  // one level: no mip map caps
    // With the extended header the four-character code only says "DX10", and the format itself is
    // stored at offset 128.
    if (c.headerSize == 148) {
      EXPECT_EQ(ReadU32(header, 84), MakeMagic("DX10"));
      EXPECT_EQ(ReadU32(header, 128), c.format);
    }
  }
}

// A number without a name falls back to plain text, as 119 does here, so a record with an unknown
// format can still be described.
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
  // The height of 70000 is above the 65535 that AddFile accepts, the mip count is 0 and there are
  // no pixels. GetDDSInfo must report the header as it stands and leave such limits to others.
  test::WriteFileBytes(good, test::MakeDDS({.Width = 300, .Height = 70000, .Mips = 0}, 0));
  // Starts with values that differ from the expected ones, so a field left unset would show.
  TDDSInfo info{1, 1, 1};
  GetDDSInfo(archive, good, info);
  EXPECT_EQ(info.Width, 300);
  EXPECT_EQ(info.Height, 70000);
  EXPECT_EQ(info.MipMaps, 0);

  // Long enough at 138 bytes, but with the last letter of the magic wrong; the other bad file is
  // only 100 bytes and too short for a header.
  Bytes other = test::MakeDDS({}, 10);
  other[3] = 'X';
  for (const Bytes& bad : {Bytes(100, 'D'), other}) {
    const std::string path = Path("bad.dds").string();
    test::WriteFileBytes(path, bad);
    EXPECT_EQ(ErrorOf([&] { GetDDSInfo(archive, path, info); }), "Not a valid DDS file: " + path);
    // The same function now serves as the callback, which is why the list holds paths on disk. The
    // valid file comes first, so the error arises at the second entry.
    archive.SetDDSInfoProc(GetDDSInfo);
    std::vector<std::string> names = {good, path};
    const std::string output = Path("out.ba2").string();
    EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(output, baFO4dds, names); }),
              "Not a valid DDS file: " + path);
    // The callback's error passes through CreateArchive unchanged and must leave no temporary file
    // beside the output path.
    EXPECT_EQ(test::TemporaryFilesFor(output), std::vector<std::filesystem::path>{});
  }
}

}  // namespace
}  // namespace vesk
