/*
 * Checks what TBSArchive reads back from archives of versions 103, 104 and 105. One test writes
 * its archives with TBSArchive and compares the loaded header, tables and contents with what the
 * writer held before saving. The others assemble archives from raw blocks with BuildTES4, so that
 * stored and compressed files can be mixed, tables can stand in a chosen order and data can be
 * damaged. The archive goes through a file on disk each time and is loaded by a fresh TBSArchive.
 */
#include <gtest/gtest.h>
#include <lz4frame.h>
#include <zlib.h>

#include "archive/Hashes.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace vesk {
namespace {

using test::Bytes;
using test::ErrorOf;

// Written as versions 103, 104 and 105, in that order.
constexpr TBSArchiveType kFamily[] = {baTES4, baFO3, baSSE};

class TES4ReadTest : public test::TempDirTest {
 protected:
  std::string ArchivePath() const { return Path("in.bsa").string(); }
};

// ASSERT_EQ returns from this helper alone, so after a size mismatch the calling test still goes
// on to its extraction checks. The sizes are compared first because the loops index both lists by
// the length of the loaded one.
void ExpectSameTables(const std::vector<TBSFolderTES4>& loaded,
                      const std::vector<TBSFolderTES4>& written) {
  ASSERT_EQ(loaded.size(), written.size());
  for (std::size_t f = 0; f < loaded.size(); ++f) {
    const auto& lf = loaded[f];
    const auto& wf = written[f];
    SCOPED_TRACE(wf.Name);
    EXPECT_EQ(lf.Name, wf.Name);
    EXPECT_EQ(lf.Hash, wf.Hash);
    EXPECT_EQ(lf.FileCount, wf.FileCount);
    EXPECT_EQ(lf.Unk32, wf.Unk32);
    EXPECT_EQ(lf.Offset, wf.Offset);
    ASSERT_EQ(lf.Files.size(), wf.Files.size());
    for (std::size_t i = 0; i < lf.Files.size(); ++i) {
      EXPECT_EQ(lf.Files[i].Name, wf.Files[i].Name);
      EXPECT_EQ(lf.Files[i].Hash, wf.Files[i].Hash);
      EXPECT_EQ(lf.Files[i].Size, wf.Files[i].Size);
      EXPECT_EQ(lf.Files[i].Offset, wf.Files[i].Offset);
    }
  }
}

TEST_F(TES4ReadTest, EveryFieldAndEveryByteComesBack) {
  // The same 32 bytes go in under two names while SetShareData is on, and both names must still
  // give them back.
  const Bytes shared = test::MakeBytes(32, 7);
  // Sizes 0, 31 and 32 in the mixed set lie around the point where compression starts: 31 bytes
  // stay raw, 32 are packed. The second set holds .dds files alone, which for baFO3 and baSSE
  // turns on flag 0x100, embedded paths.
  const std::map<std::string, std::map<std::string, Bytes>> fileSets = {
      {"mixed",
       {{"meshes\\a.nif", {}},
        {"meshes\\b.nif", test::MakeBytes(31, 1)},
        {"meshes\\c.nif", shared},
        {"meshes\\sub\\copy.nif", shared},
        {"scripts\\big.pex", test::MakeBytes(300'000, 2)},
        {"sound\\noise.wav", test::MakeBytes(70'000, 3, false)}}},
      {"textures", {{"textures\\a.dds", test::MakeBytes(5000, 4)}, {"textures\\b.dds", {}}}},
  };
  for (TBSArchiveType type : kFamily)
    for (const auto& [setName, files] : fileSets)
      for (bool compress : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << int(type) << " " << setName << " compress " << compress);
        TBSArchive writer;
        writer.SetCompress(compress);
        writer.SetShareData(true);
        // CreateArchive needs the full list of names up front, since AddFile refuses a name that
        // is not in it.
        std::vector<std::string> names;
        for (const auto& [name, data] : files) names.push_back(name);
        writer.CreateArchive(ArchivePath(), type, names);
        for (const auto& [name, data] : files) writer.AddFile(name, data);
        // Both are copies, taken after the last AddFile, when sizes and offsets are filled in, and
        // before Save ends the writing.
        const TBSHeaderTES4 header = writer.HeaderTES4();
        const std::vector<TBSFolderTES4> folders = writer.FoldersTES4();
        writer.Save();

        TBSArchive archive;
        archive.LoadFromFile(ArchivePath());
        EXPECT_EQ(archive.ArchiveType(), type);
        EXPECT_EQ(archive.Version(), type == baTES4 ? 103u : type == baFO3 ? 104u : 105u);
        EXPECT_EQ(archive.FileName(), ArchivePath());
        const TBSHeaderTES4& loaded = archive.HeaderTES4();
        EXPECT_EQ(loaded.FoldersOffset, header.FoldersOffset);
        EXPECT_EQ(loaded.Flags, header.Flags);
        EXPECT_EQ(loaded.FolderCount, header.FolderCount);
        EXPECT_EQ(loaded.FileCount, header.FileCount);
        EXPECT_EQ(loaded.FolderNamesLength, header.FolderNamesLength);
        EXPECT_EQ(loaded.FileNamesLength, header.FileNamesLength);
        EXPECT_EQ(loaded.FileFlags, header.FileFlags);
        ExpectSameTables(archive.FoldersTES4(), folders);
        for (const auto& [name, data] : files) {
          EXPECT_EQ(archive.ExtractFileData(name), data) << name;
          // The callback copies the record out when the name matches. A name that is not met
          // leaves a default TFileRecord, and the size check below then works on that.
          const TFileRecord record = [&] {
            TFileRecord found;
            archive.IterateFiles(
                [&](TBSArchive&, const std::string& n, TFileRecord r, const TBSFolderTES4*) {
                  if (n == name) found = r;
                  return n == name;
                });
            return found;
          }();
          // The size expected here is that of the unpacked contents, also when the block on disk
          // is compressed or has a path in front.
          EXPECT_EQ(archive.ExtractedFileSize(record), data.size()) << name;
        }
      }
}

// Blocks as other writers store them.
using test::Cat;
Bytes U32(std::uint32_t v) {
  return test::LE32(v);
}
// One length byte, then the path without a terminator: "meshes\x\a.nif" gives 14 followed by its
// 14 characters. The cast keeps a single byte, so paths must not pass 255 characters.
Bytes Embedded(std::string_view path) {
  return Cat({{static_cast<std::uint8_t>(path.size())}, test::ToBytes(path)});
}
// The announced size is a parameter of its own so that a test can make it disagree with the
// stream. compressBound gives room for the worst case, compress2 then sets length to the bytes
// really written, and the resize cuts off the rest.
Bytes ZLibBlock(const Bytes& data, std::uint32_t announced) {
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  Bytes packed(length);
  compress2(packed.data(), &length, data.data(), static_cast<uLong>(data.size()), 9);
  packed.resize(length);
  return Cat({U32(announced), packed});
}
Bytes ZLibBlock(const Bytes& data) {
  return ZLibBlock(data, static_cast<std::uint32_t>(data.size()));
}
// The same layout as ZLibBlock, a four-byte unpacked size and then the packed data, but with an
// LZ4 frame, as version 105 uses.
Bytes LZ4Block(const Bytes& data) {
  Bytes packed(LZ4F_compressFrameBound(data.size(), nullptr));
  packed.resize(
      LZ4F_compressFrame(packed.data(), packed.size(), data.data(), data.size(), nullptr));
  return Cat({U32(static_cast<std::uint32_t>(data.size())), packed});
}

struct RawFile {
  std::string Name;
  Bytes Block;  // stored as is
  // Sets bit 0x40000000 in the file's size, which inverts the archive's default for this file:
  // packed where flag 0x4 is clear, raw where it is set.
  bool Toggle = false;
};
struct RawFolder {
  std::string Name;
  std::vector<RawFile> Files;
};

// A Skyrim-family archive with its tables in the given order; folder offsets are left at a
// value no reader should need.
Bytes BuildTES4(std::uint32_t version, std::uint32_t flags, const std::vector<RawFolder>& folders) {
  std::uint32_t fileCount = 0, folderNames = 0, fileNames = 0;
  // The data offsets depend on the length of everything before the data, so that is summed up
  // first. For version 104 with one file "meshes\a.nif": 36 + 16 + (6 + 2 + 16) + 6 = 82.
  std::size_t headerArea = 36 + folders.size() * (version == 105 ? 24 : 16);
  for (const auto& folder : folders) {
    folderNames += static_cast<std::uint32_t>(folder.Name.size() + 1);
    // The 2 stands for the length byte and the terminator around the folder name. The header's
    // folderNames total above counts the terminator but not the length byte.
    headerArea += folder.Name.size() + 2 + 16 * folder.Files.size();
    for (const auto& file : folder.Files) {
      ++fileCount;
      fileNames += static_cast<std::uint32_t>(file.Name.size() + 1);
    }
  }
  headerArea += fileNames;
  Bytes out = Cat({test::ToBytes(std::string_view("BSA\0", 4)), U32(version), U32(36), U32(flags),
                   U32(static_cast<std::uint32_t>(folders.size())), U32(fileCount),
                   U32(folderNames), U32(fileNames), U32(0)});
  for (const auto& folder : folders) {
    const std::uint64_t hash = HashTES4(folder.Name, "");
    out = Cat({out, U32(static_cast<std::uint32_t>(hash)),
               U32(static_cast<std::uint32_t>(hash >> 32)),
               U32(static_cast<std::uint32_t>(folder.Files.size()))});
    // Version 105 records are 24 bytes long, with the offset between two zero words; the older
    // ones are 16 bytes and end with the offset.
    out = version == 105 ? Cat({out, U32(0), U32(12345), U32(0)}) : Cat({out, U32(12345)});
  }
  std::size_t dataOffset = headerArea;
  Bytes data, names;
  for (const auto& folder : folders) {
    // The length byte counts the terminator too, so "meshes" is stored with 7.
    out = Cat({out,
               {static_cast<std::uint8_t>(folder.Name.size() + 1)},
               test::ToBytes(folder.Name),
               {0}});
    for (const auto& file : folder.Files) {
      const auto split = SplitExtension(file.Name);
      const std::uint64_t hash = HashTES4(split.First, split.Second);
      // The size covers the block as stored, including an embedded path and the unpacked-size
      // field.
      const auto size =
          static_cast<std::uint32_t>(file.Block.size()) | (file.Toggle ? 0x40000000u : 0);
      // The offset uses the length of data before this block is appended, so the record must be
      // built first. Records, names and blocks grow in the same order, which ties the name list to
      // the records.
      out = Cat({out, U32(static_cast<std::uint32_t>(hash)),
                 U32(static_cast<std::uint32_t>(hash >> 32)), U32(size),
                 U32(static_cast<std::uint32_t>(dataOffset + data.size()))});
      data = Cat({data, file.Block});
      names = Cat({names, test::ToBytes(file.Name), {0}});
    }
  }
  return Cat({out, names, data});
}

TEST_F(TES4ReadTest, ReadsWhatOtherWritersStore) {
  const Bytes big = test::MakeBytes(5000, 11);
  const Bytes small = test::ToBytes("tiny");
  struct Case {
    const char* what;
    std::uint32_t version, flags;
    std::vector<RawFolder> folders;
    std::map<std::string, Bytes> expected;
  };
  // Flag 0x4 makes files compressed by default and 0x100 puts a path before the data. A path that
  // reads "whatever" must be skipped just like the right one, and version 103 must ignore 0x100,
  // as its block starts straight with the size field.
  const Case cases[] = {
      {"files compressed one by one in an uncompressed archive",
       104,
       0x3,
       {{"meshes", {{"packed.nif", ZLibBlock(big), true}, {"raw.nif", small}}}},
       {{"meshes\\packed.nif", big}, {"meshes\\raw.nif", small}}},
      {"raw files in a compressed archive, and a compressed file under 32 bytes",
       104,
       0x7,
       {{"meshes", {{"raw.nif", big, true}, {"small.nif", ZLibBlock(small)}}}},
       {{"meshes\\raw.nif", big}, {"meshes\\small.nif", small}}},
      {"embedded names in an archive of meshes",
       104,
       0x107,
       {{"meshes\\x",
         {{"a.nif", Cat({Embedded("meshes\\x\\a.nif"), ZLibBlock(big)})},
          {"b.nif", Cat({Embedded("meshes\\x\\b.nif"), small}), true}}}},
       {{"meshes\\x\\a.nif", big}, {"meshes\\x\\b.nif", small}}},
      {"lz4 frames and embedded names in version 105",
       105,
       0x107,
       {{"scripts",
         {{"a.pex", Cat({Embedded("scripts\\a.pex"), LZ4Block(big)})},
          {"b.pex", Cat({Embedded("whatever"), small}), true}}}},
       {{"scripts\\a.pex", big}, {"scripts\\b.pex", small}}},
      {"version 103 never embeds names",
       103,
       0x707,
       {{"meshes", {{"a.nif", ZLibBlock(big)}}}},
       {{"meshes\\a.nif", big}}},
      {"tables out of hash order",
       104,
       0x3,
       {{"textures", {{"z.dds", small}, {"a.dds", big}}}, {"meshes", {{"m.nif", small}}}},
       {{"textures\\z.dds", small}, {"textures\\a.dds", big}, {"meshes\\m.nif", small}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(ArchivePath(), BuildTES4(c.version, c.flags, c.folders));
    TBSArchive archive;
    archive.LoadFromFile(ArchivePath());
    // The folder offset is kept as stored, though it points nowhere useful; the extractions below
    // must work without it.
    EXPECT_EQ(archive.FoldersTES4().front().Offset, 12345);
    for (const auto& [name, data] : c.expected) {
      EXPECT_TRUE(archive.FileExists(name)) << name;
      EXPECT_EQ(archive.ExtractFileData(name), data) << name;
    }
    // Some cases have a "meshes" folder without this file and others lack the folder, so both
    // kinds of miss are covered.
    EXPECT_FALSE(archive.FileExists("meshes\\absent.nif"));
  }
}

TEST_F(TES4ReadTest, AnnouncedSizesAndDamagedStreams) {
  const Bytes data = test::MakeBytes(1000, 5);
  const Bytes prefix(data.begin(), data.begin() + 600);
  Bytes corrupt = ZLibBlock(data);
  // Bytes 0 to 3 are the size field and 4 and 5 the zlib header. Flipping bytes 10 and 11 damages
  // the packed data alone, so the error has to come from inflating.
  corrupt[10] ^= 0xFF;
  corrupt[11] ^= 0xFF;
  const Bytes lz4 = LZ4Block(data);
  // An empty error means that extraction succeeds and gives expected; otherwise expected is not
  // looked at.
  struct Case {
    std::uint32_t version;
    Bytes block;
    Bytes expected;
    std::string error;
  };
  const Case cases[] = {
      // A stream longer than announced keeps what fits ("Buffer error" is ignored) ...
      {104, ZLibBlock(data, 600), prefix, ""},
      {103, ZLibBlock(data, 600), prefix, ""},
      // ... a shorter one leaves the rest zero.
      {104, ZLibBlock(prefix, 1000), Cat({prefix, Bytes(400, 0)}), ""},
      {104, corrupt, {}, "Data error"},
      {105,
       Cat({U32(600), Bytes(lz4.begin() + 4, lz4.end())}),
       {},
       "lz4 decompression size mismatch"},
      {104,
       Cat({U32(0xFFFFFFFF), Bytes(10, 0)}),
       {},
       "Archive is damaged: uncompressed size of a.nif is impossible for its packed size"},
      {104,
       Bytes{1, 2, 3},
       {},
       "Archive is damaged: compressed data of a.nif is shorter than its size field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // With 0x7 and no toggle the block is read as a size field plus a packed stream, without an
    // embedded path.
    test::WriteFileBytes(ArchivePath(),
                         BuildTES4(c.version, 0x7, {{"meshes", {{"a.nif", c.block}}}}));
    TBSArchive archive;
    // Loading has to succeed for the damaged blocks as well: their errors are expected from
    // extraction.
    archive.LoadFromFile(ArchivePath());
    if (c.error.empty()) {
      EXPECT_EQ(archive.ExtractFileData("meshes\\a.nif"), c.expected);
    } else {
      EXPECT_EQ(ErrorOf([&] { archive.ExtractFileData("meshes\\a.nif"); }), c.error);
    }
  }
}

// Flags 0x107 call for an embedded path and a size field, yet a block of length 0 has neither. It
// must give an empty file, not the error that a three-byte block gets.
TEST_F(TES4ReadTest, EmptyBlockIsAnEmptyFileWhateverTheFlags) {
  test::WriteFileBytes(ArchivePath(), BuildTES4(105, 0x107, {{"meshes", {{"a.nif", {}}}}}));
  TBSArchive archive;
  archive.LoadFromFile(ArchivePath());
  EXPECT_TRUE(archive.ExtractFileData("meshes\\a.nif").empty());
}

}  // namespace
}  // namespace vesk
