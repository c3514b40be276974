/*
 * Feeds TBSArchive files that are cut short, mislabelled or altered, and checks that it answers
 * with its own errors. A test builds bytes, often by writing a good archive and changing it in
 * memory, then puts them at ArchivePath and loads them with the fixture's single fArchive. Errors
 * can come at two points: loading refuses bad headers and counts, while sizes and offsets of file
 * data are checked when that file is extracted. Because the one archive object is reused, it must
 * be closed before its file is written again.
 */
#include <gtest/gtest.h>

#include "tests/archive/ArchiveTestSupport.h"

namespace vesk {
namespace {

using test::Bytes;
using test::ErrorOf;

class LoadFailureTest : public test::TempDirTest {
 protected:
  std::string ArchivePath() const { return Path("in.bsa").string(); }
  // A loaded archive keeps its file open, and Windows lets nobody write a file open for reading:
  // the archive lets go of it first.
  void Rewrite(const Bytes& contents) {
    fArchive.Close();
    test::WriteFileBytes(ArchivePath(), contents);
  }
  void RewriteArchive(TBSArchiveType type, const std::map<std::string, Bytes>& files,
                      bool compress) {
    fArchive.Close();
    test::WriteArchive(ArchivePath(), type, files, {.Compress = compress});
  }
  // Writes the contents and tries to load them, so callers need not touch the file themselves.
  // Afterwards fArchive is in whatever state the load left, which ExpectEmptied can then inspect.
  std::string LoadError(const Bytes& contents) {
    Rewrite(contents);
    return ErrorOf([&] { fArchive.LoadFromFile(ArchivePath()); });
  }
  // Checks the type, name, count and tables separately, since a load that fails halfway could have
  // filled some of them already. An empty record is enough for the last check because the loaded
  // state is tested before the record.
  void ExpectEmptied() {
    EXPECT_EQ(fArchive.ArchiveType(), baNone);
    EXPECT_EQ(fArchive.FileCount(), 0u);
    EXPECT_TRUE(fArchive.FileName().empty());
    EXPECT_TRUE(fArchive.FoldersTES4().empty());
    EXPECT_TRUE(fArchive.FilesTES3().empty());
    EXPECT_EQ(ErrorOf([&] { fArchive.ExtractFileData(TFileRecord{}); }), "Archive is not loaded");
  }
  TBSArchive fArchive;
};

// The first argument is taken by value, so it can be extended and returned without changing the
// caller's bytes.
Bytes Cat(Bytes a, const Bytes& b, const Bytes& c) {
  a.insert(a.end(), b.begin(), b.end());
  a.insert(a.end(), c.begin(), c.end());
  return a;
}

// Appends the version lowest byte first: 104 becomes 68 00 00 00 in hex. The magic is a
// string_view so that "BSA\0" can be passed with an explicit length of 4; from a plain literal the
// view would stop before the zero byte.
Bytes Header(std::string_view magic, std::uint32_t version) {
  Bytes out = test::ToBytes(magic);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(version >> (8 * i)));
  return out;
}

TEST_F(LoadFailureTest, MagicAndVersionDecideTheKind) {
  struct Case {
    Bytes contents;
    std::string error;
  };
  // The magic is checked before the version: the "ZIP!" case also has a version no reader knows,
  // yet the format is what gets reported. The GNRX case carries the BSA magic with version 1 and
  // still ends in a BA2 error, so the version picks the reader.
  const Case cases[] = {
      {{}, "Stream read error"},
      {{0x00, 0x01, 0x00}, "Stream read error"},
      {test::ToBytes("ZIP!xxxxxxxx"), "Unknown archive format"},
      {Header("BTDX", 2), "Unknown archive version 0x00000002"},
      {Header("BTDX", 6), "Unknown archive version 0x00000006"},
      {Header("BTDX", 9), "Unknown archive version 0x00000009"},
      {Header(std::string_view("BSA\0", 4), 0xABCDEF12), "Unknown archive version 0xABCDEF12"},
      {Cat(Header(std::string_view("BSA\0", 4), 1), test::ToBytes("GNRX"), Bytes(16, 0)),
       "Unknown BA2 archive type"},
      {Header(std::string_view("BSA\0", 4), 104), "Stream read error"},  // header cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(LoadError(c.contents), c.error);
    ExpectEmptied();
  }
}

TEST_F(LoadFailureTest, VersionWinsOverTheMagic) {
  test::WriteArchive(ArchivePath(), baSSE, {{"meshes\\a.nif", test::ToBytes("mesh")}});
  Bytes file = test::ReadFileBytes(ArchivePath());
  // Exactly four bytes are copied; the literal's terminating zero would overwrite the first byte
  // of the version.
  std::copy_n("BTDX", 4, file.begin());
  test::WriteFileBytes(ArchivePath(), file);
  fArchive.LoadFromFile(ArchivePath());
  EXPECT_EQ(fArchive.ArchiveType(), baSSE);
  EXPECT_EQ(fArchive.ExtractFileData("meshes\\a.nif"), test::ToBytes("mesh"));
}

TEST_F(LoadFailureTest, AFailedLoadClosesTheArchiveThatWasOpen) {
  test::WriteArchive(Path("good.bsa").string(), baTES3, {{"a.txt", test::ToBytes("a")}});
  fArchive.LoadFromFile(Path("good.bsa").string());
  EXPECT_EQ(fArchive.FileCount(), 1u);
  EXPECT_EQ(LoadError(test::ToBytes("garbage!")), "Unknown archive format");
  ExpectEmptied();
  // A second load replaces the first.
  test::WriteArchive(Path("other.bsa").string(), baFO3, {{"b\\b.txt", test::ToBytes("b")}});
  // There is no Close between these two loads, so LoadFromFile has to drop the first archive
  // itself.
  fArchive.LoadFromFile(Path("good.bsa").string());
  fArchive.LoadFromFile(Path("other.bsa").string());
  EXPECT_EQ(fArchive.ArchiveType(), baFO3);
  EXPECT_FALSE(fArchive.FileExists("b\\a.txt"));
  EXPECT_TRUE(fArchive.FileExists("b\\b.txt"));
}

// Counts and sizes that promise more than the file holds are refused before anything that
// large is allocated or read.
TEST_F(LoadFailureTest, HostileCountsAndSizesAreRefused) {
  // Builds a fresh one-file archive each time, so changes do not add up, and overwrites four bytes
  // at the offset, lowest first. The result exists only in memory until LoadError or extractError
  // writes it.
  const auto patched = [&](TBSArchiveType type, std::size_t offset, std::uint32_t value) {
    RewriteArchive(type, {{"meshes\\a.nif", test::MakeBytes(100, 1)}}, true);
    Bytes file = test::ReadFileBytes(ArchivePath());
    for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return file;
  };
  // Offsets inside the one-file archives: TES3 FileCount at 8; BSA FolderCount at 16, the
  // folder's FileCount at 44, the file record's Size at 36+16+8+8 and Offset 4 bytes later.
  EXPECT_EQ(LoadError(patched(baTES3, 8, 0xFFFFFFFF)), "Archive is damaged: file count");
  // The message names the count that was refused, which shows that the value was caught there and
  // not later as a read error.
  EXPECT_EQ(LoadError(patched(baFO3, 16, 0x10000000)), "Archive is damaged: folder count");
  EXPECT_EQ(LoadError(patched(baFO3, 44, 0x0FFFFFFF)),
            "Archive is damaged: file count of folder meshes");

  // The load stands outside ErrorOf on purpose of the check: an exception there would fail the
  // test, so these archives must load and be refused only at extraction.
  const auto extractError = [&](const Bytes& file) {
    Rewrite(file);
    fArchive.LoadFromFile(ArchivePath());
    return ErrorOf([&] { fArchive.ExtractFileData("meshes\\a.nif"); });
  };
  // The sum walks the file: 36 bytes of header, 16 of folder record, 8 for the folder name
  // "meshes" with its length byte and closing zero, then 8 of file hash, which gives 68 for Size.
  EXPECT_EQ(extractError(patched(baFO3, 36 + 16 + 8 + 8, 0x3FFFFFFF)),
            "Archive is damaged: data of a.nif lies past the end of the file");
  EXPECT_EQ(extractError(patched(baFO3, 36 + 16 + 8 + 12, 0xFFFFFF00)),
            "Archive is damaged: data of a.nif lies past the end of the file");
  // In TES3 the first file record follows the count directly, so its size is at 8 + 4 = 12.
  EXPECT_EQ(extractError(patched(baTES3, 12, 0x7FFFFFFF)),
            "Archive is damaged: data of meshes\\a.nif lies past the end of the file");
}

// Every prefix and many single-byte corruptions of archives of every kind either load or fail
// with the engine's error; what loads can be iterated and extracted with the same outcome.
TEST_F(LoadFailureTest, TruncatedAndCorruptedArchivesFailCleanly) {
  const std::map<std::string, Bytes> files = {{"meshes\\a.nif", test::MakeBytes(200, 1)},
                                              {"meshes\\b.nif", test::MakeBytes(10, 2)},
                                              {"textures\\c.dds", test::MakeBytes(300, 3)}};
  const TBSArchiveType kinds[] = {baTES3, baTES4, baFO3, baSSE, baFO4};
  int loaded = 0, refused = 0;
  for (TBSArchiveType type : kinds)
    for (bool compress : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(type) << " compress " << compress);
      RewriteArchive(type, files, compress);
      const Bytes original = test::ReadFileBytes(ArchivePath());
      std::vector<Bytes> variants;
      // The step grows with the length: 0 to 16 are all tried, then 18, 20 and so on. Headers are
      // covered densely while the number of variants stays small. The full length is left out, as
      // that would be the intact archive.
      for (std::size_t length = 0; length < original.size(); length += 1 + length / 16)
        variants.emplace_back(original.begin(), original.begin() + length);
      // The same idea for single bytes: positions 0 to 32 one by one, then 34, 36 and wider.
      for (std::size_t at = 0; at < original.size(); at += 1 + at / 32)
        for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
          variants.push_back(original);
          // XOR with a value other than zero always changes the byte: 0x01 flips the lowest bit,
          // 0x80 the highest and 0xFF all of them.
          variants.back()[at] ^= flip;
        }
      for (const Bytes& variant : variants) {
        Rewrite(variant);
        // Only EBSArchiveError counts as a refusal. Anything else, such as a failed allocation or
        // an index out of range, escapes and fails the test.
        try {
          fArchive.LoadFromFile(ArchivePath());
        } catch (const EBSArchiveError&) {
          ++refused;
          continue;
        }
        ++loaded;
        fArchive.IterateFiles([](TBSArchive& a, const std::string&, TFileRecord record, auto) {
          try {
            // A damaged file may fail to extract, but if it succeeds, its length must match the
            // size announced for the record.
            EXPECT_EQ(a.ExtractFileData(record).size(), a.ExtractedFileSize(record));
          } catch (const EBSArchiveError&) {
          }
          return false;
        });
      }
    }
  // Both outcomes must occur, or one of the branches above would have checked nothing.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace vesk
