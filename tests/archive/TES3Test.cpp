/*
 * Checks the Morrowind archive kind from both sides. Archives written by the engine are compared
 * byte by byte, or loaded again to compare tables and contents, while BuildTES3 lays out a file by
 * hand to test lookup in tables the engine did not order. The order of calls matters when writing:
 * CreateArchive fixes the name list, AddFile supplies data for the listed names, and Save refuses
 * an archive with a file still lacking data.
 */
#include <gtest/gtest.h>

#include "archive/Hashes.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace vesk {
namespace {

using test::Bytes;
using test::ErrorOf;
using test::ReadU32;

struct TES3Entry {
  std::string Name;
  // Given separately from the name, so an entry can carry the hash of another name.
  std::uint64_t Hash;
  Bytes Data;
};

// A Morrowind archive with its tables in the given order, as another writer may leave them.
Bytes BuildTES3(const std::vector<TES3Entry>& entries) {
  std::uint32_t nameBytes = 0;
  // The extra byte is the null that ends each name.
  for (const auto& e : entries) nameBytes += static_cast<std::uint32_t>(e.Name.size() + 1);
  test::ByteWriter out;
  const auto u32 = [&out](std::uint32_t v) { out.U32(v); };
  u32(0x100);
  // The hash table's distance from the end of the 12-byte header: 12 bytes per file for size, data
  // offset and name offset, plus all names. One file with 13 name bytes gives 25.
  u32(static_cast<std::uint32_t>(12 * entries.size()) + nameBytes);
  u32(static_cast<std::uint32_t>(entries.size()));
  std::uint32_t dataOffset = 0;
  for (const auto& e : entries) {
    u32(static_cast<std::uint32_t>(e.Data.size()));
    // Counted from the start of the data area, so the first file has 0.
    u32(dataOffset);
    dataOffset += static_cast<std::uint32_t>(e.Data.size());
  }
  std::uint32_t nameOffset = 0;
  for (const auto& e : entries) {
    u32(nameOffset);
    nameOffset += static_cast<std::uint32_t>(e.Name.size() + 1);
  }
  for (const auto& e : entries) out.Text(e.Name).U8(0);
  for (const auto& e : entries) {
    // The high half goes first, although each half is little-endian, so this is not the same as
    // writing one 64-bit integer.
    u32(static_cast<std::uint32_t>(e.Hash >> 32));
    u32(static_cast<std::uint32_t>(e.Hash));
  }
  for (const auto& e : entries) out.Append(e.Data);
  return out.bytes;
}

class TES3Test : public test::TempDirTest {
 protected:
  std::string ArchivePath() const { return Path("out.bsa").string(); }
};

TEST_F(TES3Test, WorkedLayoutIsByteExact) {
  test::WriteArchive(ArchivePath(), baTES3, {{"Meshes\\A.nif", test::ToBytes("mesh!")}});
  // The hash table starts at 12 + 25 = 37 and takes 8 bytes, so the data begins at 45 and the file
  // is 50 bytes long.
  Bytes expected = {0x00, 0x01, 0x00, 0x00, 25, 0, 0, 0,
                    1,    0,    0,    0,                  // magic, HashOffset, FileCount
                    5,    0,    0,    0,    0,  0, 0, 0,  // size, relative offset
                    0,    0,    0,    0};                 // name offset
  // The name is stored in lower case. The explicit length of 13 keeps the closing null, which a
  // view built from the literal alone would drop.
  for (char c : std::string_view("meshes\\a.nif\0", 13))
    expected.push_back(static_cast<std::uint8_t>(c));
  for (std::uint8_t b : {0x08, 0x16, 0x73, 0x68, 0x32, 0x71, 0xB7, 0x54}) expected.push_back(b);
  for (char c : std::string_view("mesh!")) expected.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(test::ReadFileBytes(ArchivePath()), expected);
}

TEST_F(TES3Test, TablesInHashOrderDataInAddedOrder) {
  TBSArchive archive;
  std::vector<std::string> names = {"b.txt", "Meshes\\a.nif", "z\\c.dds"};
  archive.SetCompress(true);  // has no effect on this kind
  archive.CreateArchive(ArchivePath(), baTES3, names);
  // CreateArchive sorts the caller's vector in place; the capital M comes before b because the
  // order goes by character code.
  EXPECT_EQ(names, (std::vector<std::string>{"Meshes\\a.nif", "b.txt", "z\\c.dds"}));  // ordinal
  const std::map<std::string, Bytes> contents = {{"b.txt", test::MakeBytes(100, 1)},
                                                 {"Meshes\\a.nif", test::MakeBytes(7, 2)},
                                                 {"z\\c.dds", {}}};
  // Added in reverse, so the order of the data differs from that of the name list.
  for (auto it = names.rbegin(); it != names.rend(); ++it) archive.AddFile(*it, contents.at(*it));
  // A copy, because LoadFromFile below refills the same archive object and its tables.
  const std::vector<TBSFileTES3> written = archive.FilesTES3();
  const std::int64_t dataOffset = archive.DataOffset();
  archive.Save();

  EXPECT_TRUE(std::is_sorted(written.begin(), written.end(),
                             [](const auto& x, const auto& y) { return x.Hash < y.Hash; }));
  // Data in the order added: z\c.dds (empty), b.txt, Meshes\a.nif.
  const Bytes file = test::ReadFileBytes(ArchivePath());
  Bytes expectedData = contents.at("b.txt");
  expectedData.insert(expectedData.end(), contents.at("Meshes\\a.nif").begin(),
                      contents.at("Meshes\\a.nif").end());
  EXPECT_EQ(Bytes(file.begin() + dataOffset, file.end()), expectedData);

  archive.LoadFromFile(ArchivePath());
  EXPECT_EQ(archive.ArchiveType(), baTES3);
  EXPECT_EQ(archive.FormatName(), "Morrowind");
  EXPECT_EQ(archive.FileCount(), 3u);
  EXPECT_EQ(archive.DataOffset(), dataOffset);
  ASSERT_EQ(archive.FilesTES3().size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    const TBSFileTES3& loaded = archive.FilesTES3()[i];
    SCOPED_TRACE(loaded.Name);
    EXPECT_EQ(loaded.Name, written[i].Name);
    EXPECT_EQ(loaded.Hash, written[i].Hash);
    EXPECT_EQ(loaded.Hash, HashTES3(loaded.Name));
    EXPECT_EQ(loaded.Size, written[i].Size);
    // While writing, offsets count from the start of the file; after loading, they count from the
    // start of the data area.
    EXPECT_EQ(loaded.Offset, written[i].Offset - dataOffset);
  }
  for (const auto& [name, data] : contents) {
    EXPECT_EQ(archive.ExtractFileData(name), data) << name;
    EXPECT_TRUE(archive.FileExists(name));
  }
  EXPECT_FALSE(archive.FileExists("b.txt2"));
}

TEST_F(TES3Test, IdenticalContentsAreStoredOnceWhenSharing) {
  const Bytes same = test::MakeBytes(500, 3);
  test::WriteArchive(ArchivePath(), baTES3, {{"a.txt", same}, {"b\\b.txt", same}},
                     {.ShareData = true});
  TBSArchive archive;
  archive.LoadFromFile(ArchivePath());
  const auto& files = archive.FilesTES3();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].Offset, files[1].Offset);
  EXPECT_EQ(files[0].Size, files[1].Size);
  // Just 500 bytes follow the tables, where two separate copies would need 1000.
  EXPECT_EQ(test::ReadFileBytes(ArchivePath()).size(),
            static_cast<std::size_t>(archive.DataOffset()) + 500);
  // Lookup ignores case, so the upper-case spelling finds b\b.txt.
  EXPECT_EQ(archive.ExtractFileData("B\\B.TXT"), same);
}

TEST_F(TES3Test, LookupOfTablesFromElsewhereFindsTheFirstRecordInTableOrder) {
  // The records are not in hash order, so a search that relied on sorted tables could miss one.
  // The last two share a hash, and the earlier one must win.
  const std::vector<TES3Entry> entries = {
      {"zz.txt", HashTES3("zz.txt"), test::ToBytes("last by hash")},
      {"aa.txt", HashTES3("aa.txt"), test::ToBytes("first")},
      {"dup.txt", HashTES3("aa.txt"), test::ToBytes("shadowed")},
  };
  test::WriteFileBytes(ArchivePath(), BuildTES3(entries));
  TBSArchive archive;
  archive.LoadFromFile(ArchivePath());
  EXPECT_EQ(archive.ExtractFileData("zz.txt"), test::ToBytes("last by hash"));
  EXPECT_EQ(archive.ExtractFileData("aa.txt"), test::ToBytes("first"));
  // The lookup goes by the hash of the requested name. The record named dup.txt carries the hash
  // of aa.txt, so its own name does not find it.
  EXPECT_FALSE(archive.FileExists("dup.txt"));
}

TEST_F(TES3Test, WriteFailures) {
  TBSArchive archive;
  std::vector<std::string> twins = {"a.txt", "A.TXT"};
  EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(ArchivePath(), baTES3, twins); }),
            "Files a.txt and A.TXT have the same name hash; the game could load only one of them");
  // 255 characters is the longest path accepted; 256 is refused below.
  std::vector<std::string> names = {"a.txt", std::string(255, 'n')};
  archive.CreateArchive(ArchivePath(), baTES3, names);
  // A failed AddFile leaves the archive usable, as the later calls on the same object show.
  EXPECT_EQ(ErrorOf([&] { archive.AddFile("b.txt", Bytes{1}); }),
            "File not found in files table: b.txt");
  EXPECT_EQ(ErrorOf([&] { archive.SetArchiveFlags(1); }),
            "Archive flags are not supported for this archive type");
  archive.AddFile(std::string(255, 'n'), Bytes{2});
  // Only the long name has received data, so Save reports a.txt.
  EXPECT_EQ(ErrorOf([&] { archive.Save(); }), "Archived file has no data: a.txt");
  archive.Close();

  std::vector<std::string> tooLong = {std::string(256, 'n')};
  EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(ArchivePath(), baTES3, tooLong); }),
            "File path is longer than 255 characters: " + tooLong.front());
  // Neither the refused creations nor the archive closed without a successful Save may leave a
  // file behind.
  EXPECT_TRUE(std::filesystem::is_empty(Dir()));
}

}  // namespace
}  // namespace vesk
