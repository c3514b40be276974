// Textures from DDS writers that are not ours (made by third-party-dds/make-fixtures): each packs
// as the format its writer was asked for, comes back with its pixel data, and packs again to the
// same archive; what the archive cannot hold is refused, saying what the file holds.
#include <gtest/gtest.h>

#include "archive/DDS.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

using test::Bytes;

// The directory comes from a macro that must be defined when this file is compiled; without it the
// file does not build.
const std::filesystem::path kFixtures = VESK_THIRD_PARTY_DDS_DIR;

// Ties a fixture to the facts its archive record must show after packing, in the order width,
// height, number of mips, format number, format name and cube map.
struct Written {
  const char* file;
  TTextureFacts facts;
};

// The result serves as map key, as record name and, for a refused file, as the start of the error
// text, so all of these have to be built here.
std::string Name(const char* file) {
  return std::string("textures\\") + file;
}

class ThirdPartyTexturesTest : public test::TempDirTest {};

TEST_F(ThirdPartyTexturesTest, PackAsTheirWriterStatedAndComeBackWhole) {
  const Written cases[] = {
      {"imagemagick-dxt1-mips.dds", {16, 16, 5, 71, "DXGI_FORMAT_BC1_UNORM", false}},
      {"imagemagick-dxt5-alpha.dds", {16, 16, 5, 77, "DXGI_FORMAT_BC3_UNORM", false}},
      {"imagemagick-bgra.dds", {16, 16, 5, 87, "DXGI_FORMAT_B8G8R8A8_UNORM", false}},
      {"nvtt-bc2.dds", {16, 16, 5, 74, "DXGI_FORMAT_BC2_UNORM", false}},
      {"nvtt-bc4.dds", {16, 16, 5, 80, "DXGI_FORMAT_BC4_UNORM", false}},
      {"nvtt-bc5.dds", {16, 16, 5, 83, "DXGI_FORMAT_BC5_UNORM", false}},
      {"nvtt-bc1-odd.dds", {20, 12, 1, 71, "DXGI_FORMAT_BC1_UNORM", false}},
      {"nvtt-cube.dds", {8, 8, 1, 88, "DXGI_FORMAT_B8G8R8X8_UNORM", true}},
      {"pillow-bgra.dds", {16, 16, 1, 87, "DXGI_FORMAT_B8G8R8A8_UNORM", false}},
  };
  std::map<std::string, Bytes> textures;
  for (const Written& c : cases) textures[Name(c.file)] = test::ReadFileBytes(kFixtures / c.file);
  const std::string first = Path("first.ba2").string();
  test::WriteTextureArchive(first, textures, {.Compress = true});

  TBSArchive reader;
  reader.LoadFromFile(first);
  // The map holds pointers into the reader's own list, so the reader has to stay loaded and
  // unchanged while they are used.
  std::map<std::string, const TBSFileFO4*> records;
  for (const TBSFileFO4& record : reader.FilesFO4()) records[record.Name] = &record;
  std::map<std::string, Bytes> extracted;
  for (const Written& c : cases) {
    SCOPED_TRACE(c.file);
    const TTextureFacts facts = TextureFacts(*records.at(Name(c.file)));
    EXPECT_EQ(std::tie(facts.Width, facts.Height, facts.NumMips, facts.DXGIFormat, facts.FormatName,
                       facts.CubeMap),
              std::tie(c.facts.Width, c.facts.Height, c.facts.NumMips, c.facts.DXGIFormat,
                       c.facts.FormatName, c.facts.CubeMap));
    const Bytes& source = textures.at(Name(c.file));
    const Bytes back = reader.ExtractFileData(Name(c.file));
    // All of these state their format in the 128-byte header; BC4 comes back with the extended
    // header, which names it exactly.
    const std::size_t header = c.facts.DXGIFormat == 80 ? 148 : 128;
    // The sizes are compared first, and fatally, because std::equal reads as many source bytes as
    // the extracted data has after its header. The header lengths are 4 magic bytes plus 124
    // header bytes, 128 in all, and 20 more for the extended header, 148.
    ASSERT_EQ(back.size() - header, source.size() - 128);
    EXPECT_TRUE(std::equal(back.begin() + header, back.end(), source.begin() + 128));
    extracted[Name(c.file)] = back;
  }
  // The second archive is packed from the extracted files, not the fixtures. BC4 thus goes in with
  // a longer header than the first time, and equal archives show that this header leaves no trace
  // in them.
  const std::string second = Path("second.ba2").string();
  test::WriteTextureArchive(second, extracted, {.Compress = true});
  EXPECT_TRUE(test::ReadFileBytes(second) == test::ReadFileBytes(first));
}

TEST_F(ThirdPartyTexturesTest, WhatTheArchiveCannotHoldIsRefusedByWhatItIs) {
  const std::pair<const char*, std::string> cases[] = {
      {"imagemagick-rgb24.dds",
       "24-bit RGB (masks 00FF0000 0000FF00 000000FF) has no texture-archive format; save it as "
       "32-bit BGRA or BGRX, or block-compressed"},
      {"pillow-luminance.dds",
       "a pixel format without four-character code or RGB data (flags 00020000) has no "
       "texture-archive format; save it as block-compressed BC1-BC5 or BC7, or as 8- or 32-bit "
       "uncompressed"},
  };
  for (const auto& [file, found] : cases) {
    SCOPED_TRACE(file);
    const Bytes dds = test::ReadFileBytes(kFixtures / file);
    TBSArchive archive;
    archive.SetDDSInfoProc(test::InfoFromMemory({{"t", dds}}));
    std::vector<std::string> names = {"t"};
    archive.CreateArchive(Path("out.ba2").string(), baFO4dds, names);
    EXPECT_EQ(test::ErrorOf([&] { archive.AddFile(Name(file), dds); }), Name(file) + ": " + found);
  }
}

}  // namespace
}  // namespace vesk
