/*
 * Drives TBSArchive through texture archives, where a DDS file becomes a record, a list of chunks
 * that each cover a run of mip levels, and its pixels without the header. CreateArchive asks a
 * callback about the listed textures, because the table is sized before any pixels arrive; AddFile
 * then fills the slots in order, and Save refuses a table that was not filled as reserved.
 * Extraction puts a rebuilt 128-byte header in front of the pixels, so tests compare pixels from
 * behind the header. Failure tests also look into the fixture's directory for files left behind.
 */
#include <gtest/gtest.h>

#include "archive/DDS.h"
#include "archive/Hashes.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

using test::Bytes;
using test::DDSFields;
using test::ErrorOf;
using test::ReadU16;
using test::ReadU32;
using test::ReadU64;

Bytes Slice(const Bytes& bytes, std::uint64_t offset, std::uint64_t length) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// Skips the 4-byte magic and the 124-byte header. A source with the DX10 extension has 20 bytes
// more, so its pixels must be cut at 148 instead.
Bytes PixelData(const Bytes& dds) {
  return Slice(dds, 128, dds.size() - 128);
}

class BA2TextureTest : public test::TempDirTest {
 protected:
  std::string ArchivePath() const { return Path("out.ba2").string(); }
};

TEST_F(BA2TextureTest, LayoutFieldByField) {
  // The helper's second argument is bits per pixel: 4 here, and 8 for the DXT5 cube, whose pixel
  // data is six faces with a full mip chain each.
  const Bytes a = test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 1);
  Bytes b = test::MakeDDS({.Width = 256, .Height = 256, .Mips = 9, .FourCC = "DXT5", .Cube = true},
                          6 * test::MipChainSize(256, 256, 9, 8), 2);
  test::WriteTextureArchive(ArchivePath(), {{"textures\\a.dds", a}, {"textures\\sky\\B.DDS", b}});
  const Bytes file = test::ReadFileBytes(ArchivePath());

  EXPECT_EQ(ReadU32(file, 0), MakeMagic("BTDX"));
  EXPECT_EQ(ReadU32(file, 4), 1u);
  EXPECT_EQ(ReadU32(file, 8), MakeMagic("DX10"));
  EXPECT_EQ(ReadU32(file, 12), 2u);
  // Each texture has a 24-byte record directly followed by its 24-byte chunk entries. With two
  // chunks and one chunk that gives 24 + 72 + 48 = 144.
  const std::uint64_t dataStart = 24 + (24 + 2 * 24) + (24 + 24);

  struct Expected {
    std::string folder, base;
    std::uint8_t chunks;
    std::uint16_t height, width;
    std::uint8_t mips, format;
    std::uint16_t cube;
  };
  // Height is stored before width, which the 1024 by 512 texture would reveal if swapped. The cube
  // differs from the flat texture in the lowest bit of the last field.
  const Expected records[] = {{"textures", "a", 2, 512, 1024, 11, 71, 0x0800},
                              {"textures\\sky", "B", 1, 256, 256, 9, 77, 0x0801}};
  struct Chunk {
    std::uint64_t offset;
    std::uint32_t size;
    std::uint16_t start, end;
  };
  // The largest level alone: 1024 * 512 pixels at 4 bits are 262144 bytes. It forms the first
  // chunk, and the ten smaller levels share the second.
  const std::uint32_t top = 1024 * 512 * 4 / 8;
  const Chunk chunks[] = {
      {dataStart, top, 0, 0},
      {dataStart + top, static_cast<std::uint32_t>(a.size() - 128 - top), 1, 10},
      {dataStart + a.size() - 128, static_cast<std::uint32_t>(b.size() - 128), 0, 8}};
  // `at` walks the table byte by byte through records and chunk entries alike, while `chunk`
  // counts on across textures, as the expected chunks are one flat list.
  std::size_t at = 24, chunk = 0;
  for (const Expected& r : records) {
    SCOPED_TRACE(r.base);
    EXPECT_EQ(ReadU32(file, at), HashFO4(r.base));
    EXPECT_EQ(ReadU32(file, at + 4), MakeMagic("dds\0"));
    EXPECT_EQ(ReadU32(file, at + 8), HashFO4(r.folder));
    EXPECT_EQ(file[at + 12], 0);
    EXPECT_EQ(file[at + 13], r.chunks);
    EXPECT_EQ(ReadU16(file, at + 14), 24);
    EXPECT_EQ(ReadU16(file, at + 16), r.height);
    EXPECT_EQ(ReadU16(file, at + 18), r.width);
    EXPECT_EQ(file[at + 20], r.mips);
    EXPECT_EQ(file[at + 21], r.format);
    EXPECT_EQ(ReadU16(file, at + 22), r.cube);
    at += 24;
    for (int i = 0; i < r.chunks; ++i, ++chunk, at += 24) {
      const Chunk& c = chunks[chunk];
      EXPECT_EQ(ReadU64(file, at), c.offset);
      // A packed size of 0 marks a raw chunk; this archive is written without compression.
      EXPECT_EQ(ReadU32(file, at + 8), 0u);
      EXPECT_EQ(ReadU32(file, at + 12), c.size);
      EXPECT_EQ(ReadU16(file, at + 16), c.start);
      EXPECT_EQ(ReadU16(file, at + 18), c.end);
      EXPECT_EQ(ReadU32(file, at + 20), 0xBAADF00Du);
    }
  }
  // Ending exactly at the data start shows that nothing lies between the last chunk entry and the
  // first pixels.
  EXPECT_EQ(at, dataStart);
  const Bytes pixels = Slice(file, dataStart, a.size() - 128 + b.size() - 128);
  Bytes expected = PixelData(a);
  const Bytes bPixels = PixelData(b);
  expected.insert(expected.end(), bPixels.begin(), bPixels.end());
  // The pixels of both textures lie back to back, and neither DDS header is stored.
  EXPECT_EQ(pixels, expected);
  const std::uint64_t nameTable = ReadU64(file, 16);
  EXPECT_EQ(nameTable, dataStart + pixels.size());
  // The name has 14 characters, so with its 2-byte length the first entry ends at 16.
  EXPECT_EQ(ReadU16(file, nameTable), 14);
  EXPECT_EQ(std::string(file.begin() + nameTable + 2, file.begin() + nameTable + 16),
            "textures\\a.dds");
}

TEST_F(BA2TextureTest, ChunksFollowTheMipLevels) {
  struct Case {
    std::uint32_t width, height, mips;
    std::vector<std::pair<int, int>> chunks;  // start and end mip of each
  };
  // In these rows a level gets its own chunk while both sides are at least 512, for three levels
  // at most, and the remaining levels share the last chunk. At 4096 the fourth level is still 512
  // wide but joins the rest. 2048 by 256 stays whole because of its short side, although 1024 by
  // 512, with the same area, is split in the layout test.
  const Case cases[] = {
      {4096, 4096, 13, {{0, 0}, {1, 1}, {2, 2}, {3, 12}}},
      {2048, 2048, 12, {{0, 0}, {1, 1}, {2, 2}, {3, 11}}},
      {1024, 1024, 11, {{0, 0}, {1, 1}, {2, 10}}},
      {512, 512, 10, {{0, 0}, {1, 9}}},
      {256, 256, 9, {{0, 8}}},
      {2048, 256, 12, {{0, 11}}},
      {2048, 2048, 1, {{0, 0}}},
      {2048, 2048, 2, {{0, 0}, {1, 1}}},
      {1024, 1024, 0, {{0, 0}}},  // no mip count: one level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "/" +
                 std::to_string(c.mips));
    const Bytes dds = test::MakeTexture({.Width = c.width, .Height = c.height, .Mips = c.mips}, 4);
    TBSArchive archive;
    archive.SetDDSInfoProc(test::InfoFromMemory({{"t", dds}}));
    std::vector<std::string> names = {"t"};
    archive.CreateArchive(ArchivePath(), baFO4dds, names);
    // The offset is known before any pixels are added, because the callback has supplied the
    // shape. Four chunks give 24 + 24 + 96 = 144.
    EXPECT_EQ(archive.DataOffset(), static_cast<std::int64_t>(24 + 24 + 24 * c.chunks.size()));
    archive.AddFile("textures\\t.dds", dds);

    const TBSFileFO4& record = archive.FilesFO4()[0];
    EXPECT_EQ(record.NumMips, std::max(c.mips, 1u));
    ASSERT_EQ(record.TexChunks.size(), c.chunks.size());
    // At 4 bits per pixel a level takes half a byte per pixel, and each further level a quarter of
    // the one before: 1024 by 1024 gives 524288, then 131072.
    std::uint32_t mipSize = c.width * c.height / 2, total = 0;
    for (std::size_t i = 0; i < c.chunks.size(); ++i, mipSize /= 4) {
      const TBSTexChunkRec& chunk = record.TexChunks[i];
      EXPECT_EQ(chunk.StartMip, c.chunks[i].first);
      EXPECT_EQ(chunk.EndMip, c.chunks[i].second);
      // Only the chunks before the last are sure to hold a single level. The last one may hold
      // several, so it is checked through the total.
      if (i + 1 < c.chunks.size()) {
        EXPECT_EQ(chunk.Size, mipSize);
      }
      total += chunk.Size;
    }
    EXPECT_EQ(total, dds.size() - 128);
  }
}

TEST_F(BA2TextureTest, CompressionPacksEveryChunkEvenATinyOne) {
  // These 8 bytes would stay raw in a general archive, which does not pack data under 32 bytes.
  // Texture chunks have no such limit.
  const Bytes tiny = test::MakeTexture({.Width = 4, .Height = 4}, 4);  // 8 bytes of pixels
  const Bytes big = test::MakeTexture({.Width = 512, .Height = 512, .Mips = 10}, 4);
  test::WriteTextureArchive(ArchivePath(),
                            {{"textures\\big.dds", big}, {"textures\\tiny.dds", tiny}},
                            {.Compress = true});
  TBSArchive archive;
  archive.LoadFromFile(ArchivePath());
  const Bytes file = test::ReadFileBytes(ArchivePath());
  for (const TBSFileFO4& record : archive.FilesFO4()) {
    SCOPED_TRACE(record.Name);
    const Bytes source = record.Name == "textures\\big.dds" ? big : tiny;
    Bytes inflated;
    for (const TBSTexChunkRec& chunk : record.TexChunks) {
      ASSERT_GT(chunk.PackedSize, 0u);
      // Each chunk is a zlib stream of its own. Inflated one by one and joined in table order,
      // they must give the source pixels.
      const Bytes part = test::ZLibInflate(Slice(file, chunk.Offset, chunk.PackedSize), chunk.Size);
      inflated.insert(inflated.end(), part.begin(), part.end());
    }
    EXPECT_EQ(inflated, PixelData(source));
  }
}

class BA2TextureRoundTrip : public BA2TextureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BA2TextureRoundTrip, RecordsAndPixelsComeBackBehindARebuiltHeader) {
  // The set mixes split and whole textures, block-compressed and uncompressed formats, a cube map,
  // and a source with the longer DX10 header.
  const std::map<std::string, Bytes> textures = {
      {"textures\\a.dds", test::MakeTexture({.Width = 1024, .Height = 1024, .Mips = 11}, 4, 1)},
      {"textures\\bc7.dds",
       test::MakeTexture({.Width = 512, .Height = 256, .Mips = 3, .FourCC = "DX10", .DXGI = 98}, 8,
                         2)},
      {"textures\\rgba.dds",
       test::MakeTexture(
           {.Width = 64, .Height = 64, .Mips = 7, .FourCC = "", .BitCount = 32, .Alpha = true}, 32,
           3)},
      {"textures\\r8.dds",
       test::MakeTexture({.Width = 128, .Height = 32, .Mips = 1, .FourCC = "", .BitCount = 8}, 8,
                         4)},
      {"textures\\cube.dds",
       test::MakeDDS({.Width = 512, .Height = 512, .Mips = 2, .FourCC = "DXT5", .Cube = true},
                     6 * test::MipChainSize(512, 512, 2, 8), 5)},
  };
  // The records as the writer held them are the reference for what the reader parses, down to the
  // chunk offsets.
  const std::vector<TBSFileFO4> written =
      test::WriteTextureArchive(ArchivePath(), textures, {.Compress = GetParam()});

  TBSArchive reader;
  reader.LoadFromFile(ArchivePath());
  EXPECT_EQ(reader.ArchiveType(), baFO4dds);
  EXPECT_EQ(reader.FormatName(), "Fallout 4 DDS");
  EXPECT_EQ(reader.FileCount(), textures.size());
  EXPECT_EQ(reader.HeaderFO4().Magic, MakeMagic("DX10"));
  // The sizes are asserted, here and for the chunks, because the loops index both lists together.
  ASSERT_EQ(reader.FilesFO4().size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    const TBSFileFO4& w = written[i];
    const TBSFileFO4& r = reader.FilesFO4()[i];
    SCOPED_TRACE(w.Name);
    EXPECT_EQ(std::tie(r.Name, r.NameHash, r.Ext, r.DirHash, r.UnknownTex, r.Height, r.Width,
                       r.NumMips, r.DXGIFormat, r.CubeMaps),
              std::tie(w.Name, w.NameHash, w.Ext, w.DirHash, w.UnknownTex, w.Height, w.Width,
                       w.NumMips, w.DXGIFormat, w.CubeMaps));
    ASSERT_EQ(r.TexChunks.size(), w.TexChunks.size());
    for (std::size_t k = 0; k < w.TexChunks.size(); ++k) {
      const TBSTexChunkRec &rc = r.TexChunks[k], &wc = w.TexChunks[k];
      EXPECT_EQ(std::tie(rc.Offset, rc.PackedSize, rc.Size, rc.StartMip, rc.EndMip),
                std::tie(wc.Offset, wc.PackedSize, wc.Size, wc.StartMip, wc.EndMip));
    }
    const Bytes& source = textures.at(w.Name);
    // The BC7 source has 4 + 124 + 20 = 148 bytes before its pixels. Its extracted form has 128
    // like the others, so the two sides are cut at different places.
    const std::size_t headerSize = w.Name == "textures\\bc7.dds" ? 148 : 128;
    const Bytes extracted = reader.ExtractFileData(w.Name);
    const auto rebuilt = RebuildDDSHeader(r);
    // The source header is not kept in the archive. What comes back is built from the record, so
    // the extracted header is compared with a rebuilt one and not with the source's.
    EXPECT_EQ(Slice(extracted, 0, 128), Bytes(rebuilt.begin(), rebuilt.end()));
    EXPECT_EQ(Slice(extracted, 128, extracted.size() - 128),
              Slice(source, headerSize, source.size() - headerSize));
    EXPECT_EQ(reader.ExtractedFileSize(&r), extracted.size());
  }
  EXPECT_TRUE(reader.FileExists("TEXTURES/A.DDS"));
  EXPECT_FALSE(reader.FileExists("textures\\b.dds"));
}

INSTANTIATE_TEST_SUITE_P(Compress, BA2TextureRoundTrip, ::testing::Bool());

// Two chunks of equal contents share one stored copy, so together they may claim more bytes than
// the archive holds.
TEST_F(BA2TextureTest, ChunksSharingOneCopyAreRead) {
  const test::DDSFields fields{.Width = 1024, .Height = 1024, .Mips = 2};
  // The top level is 1024 * 1024 / 2 = 524288 bytes. A true second level would have 131072, but
  // the file carries a second full-size half, and the last chunk takes all the bytes that remain.
  // That makes the two chunks equal and lets them share.
  const std::size_t topMip = test::MipChainSize(1024, 1024, 1, 4);
  const Bytes half = test::MakeBytes(topMip, 7, false);
  const Bytes twin = test::Cat({test::MakeDDSHeader(fields), half, half});
  test::WriteTextureArchive(ArchivePath(), {{"textures\\twin.dds", twin}}, {.ShareData = true});

  TBSArchive reader;
  reader.LoadFromFile(ArchivePath());
  const auto& chunks = reader.FilesFO4().at(0).TexChunks;
  ASSERT_EQ(chunks.size(), 2u);
  ASSERT_EQ(chunks[0].Offset, chunks[1].Offset);
  // The chunks claim 1048576 bytes together, while the file holds one copy of 524288 plus small
  // tables. A reader that weighed the sum of sizes against the file length would refuse this valid
  // archive.
  ASSERT_GT(std::uint64_t{chunks[0].Size} + chunks[1].Size,
            std::filesystem::file_size(ArchivePath()));
  const Bytes extracted = reader.ExtractFileData("textures\\twin.dds");
  EXPECT_EQ(Slice(extracted, 128, extracted.size() - 128), test::Cat({half, half}));
}

TEST_F(BA2TextureTest, CreationNeedsTheCallbackAndLeavesNoFileWhenItFails) {
  std::vector<std::string> names = {"a.dds"};
  TBSArchive archive;
  EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(ArchivePath(), baFO4dds, names); }),
            "DDS archive requires DDS file information callback");
  // An error thrown by the callback has to come out of CreateArchive with its message unchanged.
  archive.SetDDSInfoProc([](TBSArchive&, const std::string& name, TDDSInfo&) {
    throw EBSArchiveError("Not a valid DDS file: " + name);
  });
  EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(ArchivePath(), baFO4dds, names); }),
            "Not a valid DDS file: a.dds");
  // The whole directory is checked, so a leftover temporary file fails the test as well as a
  // finished archive.
  EXPECT_TRUE(std::filesystem::is_empty(Dir()));
}

TEST_F(BA2TextureTest, ATextureThatNoLongerFitsItsReservedTableIsNeverSaved) {
  const Bytes small = test::MakeTexture({.Width = 256, .Height = 256, .Mips = 9}, 4);  // 1 chunk
  const Bytes large =
      test::MakeTexture({.Width = 1024, .Height = 1024, .Mips = 11}, 4);  // 3 chunks
  struct Case {
    const char* what;
    Bytes listed, added;
    std::string addError, saveError;
  };
  // The callback reports the listed texture, but AddFile receives the other one. When it grew, one
  // chunk entry is reserved and three are needed, so AddFile refuses. When it shrank, AddFile
  // succeeds and two entries stay unused, which Save has to notice, as the data would no longer
  // start where the table ends.
  const Case cases[] = {
      {"grew", small, large,
       "Texture has more chunks than were reserved for it (the file changed after it was listed): "
       "textures\\t.dds",
       "Archived file has no data: textures\\t.dds"},
      {"shrank", large, small, "",
       "Texture chunks do not fill the table space reserved at creation: a texture changed after "
       "it "
       "was listed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBSArchive archive;
    archive.SetDDSInfoProc(test::InfoFromMemory({{"t", c.listed}}));
    std::vector<std::string> names = {"t"};
    archive.CreateArchive(ArchivePath(), baFO4dds, names);
    const auto sizeBefore = std::filesystem::file_size(test::TemporaryFileFor(ArchivePath()));
    EXPECT_EQ(ErrorOf([&] { archive.AddFile("textures\\t.dds", c.added); }), c.addError);
    // The temporary file must keep its size exactly when the add was refused; an accepted texture
    // makes it grow.
    EXPECT_EQ(std::filesystem::file_size(test::TemporaryFileFor(ArchivePath())) == sizeBefore,
              !c.addError.empty());
    EXPECT_EQ(ErrorOf([&] { archive.Save(); }), c.saveError);
    // Close after a failed Save has to remove the temporary file, which the empty directory below
    // confirms.
    archive.Close();
    EXPECT_TRUE(std::filesystem::is_empty(Dir()));
  }
}

TEST_F(BA2TextureTest, ARefusedTextureKeepsItsSlotAndMoreTexturesThanSlotsAreRefused) {
  const Bytes good = test::MakeTexture({.Width = 64, .Height = 64}, 4);
  TBSArchive archive;
  archive.SetDDSInfoProc(test::InfoFromMemory({{"a", good}, {"b", good}}));
  std::vector<std::string> names = {"a", "b"};
  archive.CreateArchive(ArchivePath(), baFO4dds, names);
  // A texture refused for its format still takes the first slot, unlike the names refused in the
  // general archive tests, which used up no record.
  EXPECT_EQ(ErrorOf([&] {
              archive.AddFile("textures\\bad.dds", test::MakeDDS({.FourCC = "DXT2"}, 100));
            }),
            "textures\\bad.dds: four-character code \"DXT2\" has no texture-archive format; save "
            "it as block-compressed BC1-BC5 or BC7, or as 8- or 32-bit uncompressed");
  archive.AddFile("textures\\good.dds", good);
  // Both slots are taken by now, one by the refused texture, so even a valid third one does not
  // fit.
  EXPECT_EQ(ErrorOf([&] { archive.AddFile("textures\\more.dds", good); }),
            "More files added than the archive was created for: textures\\more.dds");
  EXPECT_EQ(archive.FilesFO4()[1].Name, "textures\\good.dds");
  // The refused texture holds a slot without data, so the archive cannot be saved, and the message
  // names the texture at fault.
  EXPECT_EQ(ErrorOf([&] { archive.Save(); }), "Archived file has no data: textures\\bad.dds");
}

TEST_F(BA2TextureTest, ArraysAndVolumesAreRefusedByNameBeforeAnythingIsWritten) {
  const std::size_t slice = test::MipChainSize(64, 64, 1, 4);
  struct Case {
    const char* what;
    Bytes dds;
  };
  // One slice is 64 * 64 / 2 = 2048 bytes, and the arrays and the volume carry as many slices as
  // their headers claim, so the refusal cannot come from a short file. An array size of 0 is
  // refused like one of 4.
  const Case cases[] = {
      {"array of 4",
       test::MakeDDS({.Width = 64, .Height = 64, .FourCC = "DX10", .DXGI = 71, .ArraySize = 4},
                     4 * slice)},
      {"array size 0",
       test::MakeDDS({.Width = 64, .Height = 64, .FourCC = "DX10", .DXGI = 71, .ArraySize = 0},
                     slice)},
      {"volume of depth 4",
       test::MakeDDS({.Width = 64, .Height = 64, .FourCC = "DXT1", .Volume = true, .Depth = 4},
                     4 * slice)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBSArchive archive;
    archive.SetDDSInfoProc(test::InfoFromMemory({{"t", c.dds}}));
    std::vector<std::string> names = {"t"};
    // Creation still succeeds for these textures; the refusal comes from AddFile, which has to
    // leave the temporary file at its size.
    archive.CreateArchive(ArchivePath(), baFO4dds, names);
    const auto sizeBefore = std::filesystem::file_size(test::TemporaryFileFor(ArchivePath()));
    EXPECT_EQ(ErrorOf([&] { archive.AddFile("textures\\sky.dds", c.dds); }),
              "DDS texture arrays and volume textures cannot be stored in a texture archive: "
              "textures\\sky.dds");
    EXPECT_EQ(std::filesystem::file_size(test::TemporaryFileFor(ArchivePath())), sizeBefore);
    EXPECT_NE(ErrorOf([&] { archive.Save(); }), "");
    archive.Close();
    EXPECT_TRUE(std::filesystem::is_empty(Dir()));
  }
}

TEST_F(BA2TextureTest, CubeMapsAndSingleTexturesWithDepthOneStillPack) {
  // These are the near misses of the refusals above: an array size of 1 and a volume of depth 1
  // describe a single texture, and six cube faces do not count as an array.
  const std::map<std::string, Bytes> textures = {
      {"textures\\cube.dds",
       test::MakeDDS({.Width = 64, .Height = 64, .Mips = 7, .FourCC = "DXT1", .Cube = true},
                     6 * test::MipChainSize(64, 64, 7, 4))},
      {"textures\\dx10cube.dds",
       test::MakeDDS(
           {.Width = 64, .Height = 64, .FourCC = "DX10", .DXGI = 71, .Cube = true, .ArraySize = 1},
           6 * test::MipChainSize(64, 64, 1, 4))},
      {"textures\\depth1.dds",
       test::MakeTexture({.Width = 64, .Height = 64, .Volume = true, .Depth = 1}, 4)},
  };
  test::WriteTextureArchive(ArchivePath(), textures);
  TBSArchive reader;
  reader.LoadFromFile(ArchivePath());
  for (const auto& [name, dds] : textures) {
    SCOPED_TRACE(name);
    const std::size_t headerSize = name == "textures\\dx10cube.dds" ? 148 : 128;
    // The extracted file always has the 128-byte header here, so PixelData fits even for the DX10
    // source, whose own pixels start at 148.
    EXPECT_EQ(PixelData(reader.ExtractFileData(name)),
              Slice(dds, headerSize, dds.size() - headerSize));
  }
  // Index 0 is cube.dds, which sorts first in the map.
  EXPECT_EQ(reader.FilesFO4()[0].CubeMaps, kCubeMapsCube);
}

}  // namespace
}  // namespace vesk
