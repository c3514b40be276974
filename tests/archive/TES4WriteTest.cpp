/*
 * Checks the archives that TBSArchive writes: their exact bytes, flags, table order, error
 * messages and temporary files. Writing follows a fixed order: CreateArchive takes the whole list
 * of names and settles flags and tables, AddFile supplies the data for each name, and Save puts
 * the finished file in place. Some tests query the archive object after CreateArchive, while
 * others read the saved file and find records and blocks by computing their positions.
 */
#include <gtest/gtest.h>

#include <thread>

#include "archive/Hashes.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace vesk {
namespace {

using test::Bytes;
using test::ErrorOf;
using test::ReadU32;
using test::ReadU64;

using test::ByteWriter;

class TES4WriteTest : public test::TempDirTest {
 protected:
  std::string ArchivePath() const { return Path("out.bsa").string(); }
};

// The name goes in as "Meshes\A.nif" and must come out in lower case, both in the stored text and
// in the hashes.
TEST_F(TES4WriteTest, WorkedLayoutOfOneMeshIsByteExact) {
  const Bytes data = test::ToBytes("mesh!");
  test::WriteArchive(ArchivePath(), baFO3, {{"Meshes\\A.nif", data}});
  ByteWriter expected;
  expected.Text(std::string_view("BSA\0", 4))
      .U32(104)
      .U32(36)
      .U32(0x83)
      .U32(1)
      .U32(1)
      .U32(7)
      .U32(6)
      .U32(0x1);
  // The folder offset is the position of the folder's name block plus the total length of the file
  // names: 36 + 16 + 6 = 58, although the block itself starts at 52.
  expected.U64(HashTES4("meshes", "")).U32(1).U32(58);
  expected.U8(7).Text(std::string_view("meshes\0", 7));
  // The data follows the file names: 52 + 8 for the folder name block + 16 for this record + 6 for
  // "a.nif" and its terminator = 82.
  expected.U64(HashTES4("a", ".nif")).U32(5).U32(82);
  expected.Text(std::string_view("a.nif\0", 6));
  expected.Text("mesh!");
  EXPECT_EQ(test::ReadFileBytes(ArchivePath()), expected.bytes);
  // After Save the temporary file must be gone.
  EXPECT_EQ(test::TemporaryFilesFor(ArchivePath()), std::vector<std::filesystem::path>{});
}

struct FlagCase {
  TBSArchiveType type;
  std::vector<std::string> names;
  bool compress;
  std::uint32_t flags;
  std::uint32_t fileFlags;
};

// Flags are read straight after CreateArchive, with no data added, so they can come only from the
// type, the names and the compress setting. Compression adds 0x4, turning 0x103 into 0x107. An
// extension in capitals counts like the lower-case one, and .xml gives 0x4 in the file flags for
// baSSE but not for baTES4.
TEST_F(TES4WriteTest, ArchiveAndFileFlagsFollowTheExtensions) {
  const FlagCase cases[] = {
      {baFO3, {"textures\\a.dds", "textures\\b.dds"}, false, 0x103, 0x2},
      {baFO3, {"textures\\a.dds"}, true, 0x107, 0x2},
      {baSSE, {"textures\\a.dds"}, false, 0x103, 0x2},
      {baSSE, {"interface\\a.xml", "interface\\b.XML"}, false, 0x3, 0x4},
      {baTES4, {"meshes\\a.nif", "sound\\b.wav", "menus\\c.xml"}, false, 0x793, 0x109},
      {baFO3, {"scripts\\a.pex", "meshes\\b.nif"}, false, 0x83, 0x101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.front());
    TBSArchive archive;
    archive.SetCompress(c.compress);
    // CreateArchive reorders the list it is given, so it gets a copy of the constant case.
    auto names = c.names;
    archive.CreateArchive(ArchivePath(), c.type, names);
    EXPECT_EQ(archive.ArchiveFlags(), c.flags);
    EXPECT_EQ(archive.FileFlags(), c.fileFlags);
  }
}

TEST_F(TES4WriteTest, TexturesOnlyEmbedTheirPathInEveryDataBlock) {
  const Bytes data = test::ToBytes("pixels");
  test::WriteArchive(ArchivePath(), baFO3, {{"textures\\sky\\a.dds", data}});
  const Bytes file = test::ReadFileBytes(ArchivePath());
  const std::string path = "textures\\sky\\a.dds";
  // The only file's block ends the archive, so its start is counted back from the end: 1 + 18 + 6
  // = 25 bytes for the length byte, the path and the data.
  const std::size_t dataStart = file.size() - (1 + path.size() + data.size());
  EXPECT_EQ(file[dataStart], path.size());
  EXPECT_EQ(std::string(file.begin() + dataStart + 1, file.begin() + dataStart + 1 + path.size()),
            path);
  // Header 36, folder record 16, length byte 1, "textures\sky" 12, terminator 1 and file hash 8
  // put the size field at 74.
  const std::uint32_t size = ReadU32(file, 36 + 16 + 1 + 12 + 1 + 8);
  EXPECT_EQ(size, 1 + path.size() + data.size());
}

// Reads the one file record of a single-file archive: (Size, Offset).
std::pair<std::uint32_t, std::uint32_t> SingleFileRecord(const Bytes& file, int version) {
  const std::uint32_t folderNamesLength = ReadU32(file, 24);
  // The names length counts the terminator, and the 1 adds the length byte. For "scripts" in
  // version 105 the record starts at 36 + 24 + 8 + 1 = 69. Its eight-byte hash comes first, then
  // size and offset.
  const std::size_t record = 36 + (version == 105 ? 24 : 16) + folderNamesLength + 1;
  return {ReadU32(file, record + 8), ReadU32(file, record + 12)};
}

TEST_F(TES4WriteTest, CompressionStartsAt32BytesAndTogglesSmallerFiles) {
  for (TBSArchiveType type : {baTES4, baFO3, baSSE}) {
    const int version = type == baTES4 ? 103 : type == baFO3 ? 104 : 105;
    SCOPED_TRACE(version);
    for (std::size_t length : {31u, 32u, 100'000u}) {
      const Bytes data = test::MakeBytes(length, static_cast<std::uint32_t>(length));
      test::WriteArchive(ArchivePath(), type, {{"scripts\\a.pex", data}}, {.Compress = true});
      const Bytes file = test::ReadFileBytes(ArchivePath());
      const auto [size, offset] = SingleFileRecord(file, version);
      // Below 32 bytes the data is stored raw in a compressed archive, and the toggle bit marks
      // the exception: 31 becomes 0x4000001F.
      if (length < 32) {
        EXPECT_EQ(size, length | 0x40000000u);
        EXPECT_EQ(Bytes(file.begin() + offset, file.end()), data);
        continue;
      }
      EXPECT_EQ(size & 0x40000000u, 0u);
      // The stored size includes the four-byte unpacked size at the start of the block, so the
      // packed stream begins at offset + 4.
      EXPECT_EQ(offset + size, file.size());
      EXPECT_EQ(ReadU32(file, offset), length);
      const Bytes packed(file.begin() + offset + 4, file.end());
      EXPECT_EQ(
          version == 105 ? test::LZ4FrameDecode(packed, length) : test::ZLibInflate(packed, length),
          data);
    }
  }
}

// A file of length 0 must pass Save, which refuses names that got no data, so a zero size cannot
// be what marks a missing file. It falls under the 32-byte limit and carries the toggle bit, and
// its offset is the end of the archive because it takes up no bytes.
TEST_F(TES4WriteTest, EmptyFileCountsAsAdded) {
  test::WriteArchive(ArchivePath(), baFO3, {{"meshes\\empty.nif", {}}}, {.Compress = true});
  const Bytes file = test::ReadFileBytes(ArchivePath());
  const auto [size, offset] = SingleFileRecord(file, 104);
  EXPECT_EQ(size, 0x40000000u);
  EXPECT_EQ(offset, file.size());
}

TEST_F(TES4WriteTest, FoldersAndFilesAreSortedByHash) {
  TBSArchive archive;
  std::vector<std::string> names = {"meshes\\b.nif", "meshes\\a.nif", "textures\\x.dds",
                                    "meshes\\zz.nif"};
  archive.CreateArchive(ArchivePath(), baSSE, names);
  const auto& folders = archive.FoldersTES4();
  ASSERT_EQ(folders.size(), 2u);
  // The comparison is strict, so equal hashes would fail too.
  EXPECT_LT(folders[0].Hash, folders[1].Hash);
  for (const auto& folder : folders)
    for (std::size_t i = 1; i < folder.Files.size(); ++i)
      EXPECT_LT(folder.Files[i - 1].Hash, folder.Files[i].Hash);
  EXPECT_EQ(archive.HeaderTES4().FileCount, 4u);
  EXPECT_EQ(archive.FileCount(), 4u);
  EXPECT_EQ(archive.FormatName(), "Skyrim Special Edition");
  EXPECT_EQ(archive.Version(), 105u);
  // The list itself comes back in table order.
  std::vector<std::uint64_t> listOrder;
  // One number per file, made from its folder and file hashes, lets the reordered name list be
  // compared with the tables without rebuilding paths.
  for (const auto& name : names) {
    const auto split = SplitFolder(name);
    listOrder.push_back(HashTES4(split.First, "") ^ HashTES4(SplitExtension(split.Second).First,
                                                             SplitExtension(split.Second).Second));
  }
  std::vector<std::uint64_t> tableOrder;
  for (const auto& folder : folders)
    for (const auto& file : folder.Files) tableOrder.push_back(folder.Hash ^ file.Hash);
  EXPECT_EQ(listOrder, tableOrder);
}

TEST_F(TES4WriteTest, LookupIgnoresLetterCaseAndRootedDiskPaths) {
  test::WriteFileBytes(Path("Data/meshes/a.nif"), test::ToBytes("one"));
  test::WriteFileBytes(Path("Data/meshes/b.nif"), test::ToBytes("two"));
  TBSArchive archive;
  std::vector<std::string> names = {"MESHES\\A.NIF", "meshes\\b.nif"};
  archive.CreateArchive(ArchivePath(), baFO3, names);
  const std::string root = Path("Data").string();
  // The part of the disk path after the root is what gets looked up, with forward slashes matching
  // the backslashes in the list. The root works with and without a slash at its end.
  archive.AddFile(root, Path("Data/meshes/a.nif").string());
  archive.AddFile(root + "/", Path("Data/meshes/b.nif").string());
  archive.Save();
  const Bytes file = test::ReadFileBytes(ArchivePath());
  // The blocks stand back to back in the order of the AddFile calls.
  EXPECT_EQ(std::string(file.end() - 6, file.end()), "onetwo");
}

TEST_F(TES4WriteTest, FailuresCarryTheirMessagesAndLeaveNoFile) {
  // An archive already under that name must survive a CreateArchive that fails.
  test::WriteFileBytes(ArchivePath(), test::ToBytes("precious"));
  struct Case {
    std::vector<std::string> names;
    TBSArchiveType type;
    std::string message;
  };
  const Case cases[] = {
      {{}, baFO3, "Archive requires predefined files list"},
      {{"a.nif"}, baFO3, "File is missing the folder part: a.nif"},
      {{"\\a.nif"}, baSSE, "File has an empty folder part: \\a.nif"},
      {{"meshes\\\xE4\xB8\xAD.nif"},
       baFO3,
       "File name has characters outside the archive code page: meshes\\\xE4\xB8\xAD.nif"},
      {{std::string(255, 'f') + "\\a.nif"},
       baFO3,
       "Folder name is longer than 254 characters: " + std::string(255, 'f') + "\\a.nif"},
      {{"meshes\\a.nif"}, baNone, "Unsupported archive type"},
      {{"meshes\\a.nif"}, static_cast<TBSArchiveType>(42), "Unsupported archive type"},
  };
  for (const auto& c : cases) {
    TBSArchive archive;
    auto names = c.names;
    EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(ArchivePath(), c.type, names); }), c.message);
    // A failed CreateArchive leaves the object as if it had not been called.
    EXPECT_EQ(archive.ArchiveType(), baNone);
    EXPECT_EQ(test::ReadFileBytes(ArchivePath()), test::ToBytes("precious"));  // untouched
  }
  // 254 is the longest folder name, as its length byte also counts the terminator: 254 + 1 = 255
  // still fits in a byte, 256 does not.
  std::vector<std::string> longFolder = {std::string(254, 'f') + "\\a.nif"};
  TBSArchive archive;
  EXPECT_NO_THROW(archive.CreateArchive(ArchivePath(), baFO3, longFolder));
}

// A single archive goes through all these failures, so the order of the steps matters: each one
// relies on the state the previous ones left.
TEST_F(TES4WriteTest, AddAndSaveFailures) {
  TBSArchive archive;
  EXPECT_EQ(ErrorOf([&] { archive.AddFile("meshes\\a.nif", Bytes{}); }),
            "Archive is not in writing mode");
  EXPECT_EQ(ErrorOf([&] { archive.Save(); }), "Archive is not in writing mode");
  // The names differ in letter case alone and so share a hash. The refusal must not leave the
  // archive in writing mode, or the CreateArchive below would fail.
  std::vector<std::string> twins = {"meshes\\a.nif", "meshes\\A.NIF"};
  EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(ArchivePath(), baFO3, twins); }),
            "Files meshes\\a.nif and meshes\\A.NIF have the same name hash; the game could load "
            "only one of them");
  std::vector<std::string> names = {"meshes\\a.nif", "meshes\\b.nif"};
  archive.CreateArchive(ArchivePath(), baFO3, names);
  // The refused second call must leave the first one in progress, as the AddFile of b.nif below
  // still works.
  EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(ArchivePath(), baFO3, names); }),
            "Archive is already being created");
  EXPECT_EQ(ErrorOf([&] { archive.AddFile("meshes\\c.nif", Bytes{1}); }),
            "File not found in files table: meshes\\c.nif");
  EXPECT_EQ(ErrorOf([&] { archive.AddFile("c.nif", Bytes{1}); }),
            "File is missing the folder part: c.nif");
  archive.AddFile("meshes\\b.nif", Bytes{3});
  // Only b.nif has data here. The failed Save keeps the temporary file, and Close is what removes
  // it, without the final name ever appearing.
  EXPECT_EQ(ErrorOf([&] { archive.Save(); }), "Archived file has no data: meshes\\a.nif");
  EXPECT_EQ(test::TemporaryFilesFor(ArchivePath()).size(), 1u);
  archive.Close();
  EXPECT_EQ(test::TemporaryFilesFor(ArchivePath()), std::vector<std::filesystem::path>{});
  EXPECT_FALSE(std::filesystem::exists(ArchivePath()));
}

// The data is complete when the inner scope ends, so the missing Save is the sole reason for the
// archive to be deleted. The directory must then be empty, with neither a temporary nor a final
// file.
TEST_F(TES4WriteTest, DestroyingAnUnsavedArchiveDeletesItButKeepsASavedOne) {
  {
    TBSArchive archive;
    std::vector<std::string> names = {"meshes\\a.nif"};
    archive.CreateArchive(ArchivePath(), baFO3, names);
    archive.AddFile("meshes\\a.nif", Bytes{1});
  }
  EXPECT_TRUE(std::filesystem::is_empty(Dir()));
  test::WriteArchive(ArchivePath(), baFO3, {{"meshes\\a.nif", {1}}});
  EXPECT_TRUE(std::filesystem::exists(ArchivePath()));
}

TEST_F(TES4WriteTest, ArchiveFlagsProperty) {
  TBSArchive fresh;
  EXPECT_EQ(fresh.ArchiveType(), baNone);
  EXPECT_EQ(fresh.FormatName(), "None");
  EXPECT_EQ(fresh.FileCount(), 0u);
  EXPECT_EQ(ErrorOf([&] { fresh.SetArchiveFlags(3); }),
            "Archive flags are not supported for this archive type");

  TBSArchive archive;
  archive.SetCompress(true);
  std::vector<std::string> names = {"meshes\\a.nif"};
  archive.CreateArchive(ArchivePath(), baTES4, names);
  // The value passed in lacks 0x4, but compression is on, so the bit is put back: 0x3 becomes 0x7.
  archive.SetArchiveFlags(0x3);
  EXPECT_EQ(archive.ArchiveFlags(), 0x7u);
}

TEST_F(TES4WriteTest, ArchiveFlagsKeepTheCompressedBitInLineWithCompress) {
  const Bytes data = test::MakeBytes(100, 1);
  TBSArchive archive;
  std::vector<std::string> names = {"meshes\\a.nif"};
  archive.CreateArchive(ArchivePath(), baFO3, names);
  // The opposite case: compression is off, so 0x4 is dropped from 0x107 while 0x100 stays. Had 0x4
  // been kept, a reader would take the raw data for a packed block, which is why the file is also
  // read back.
  archive.SetArchiveFlags(0x107);
  EXPECT_EQ(archive.ArchiveFlags(), 0x103u);
  archive.AddFile("meshes\\a.nif", data);
  archive.Save();
  TBSArchive reader;
  reader.LoadFromFile(ArchivePath());
  EXPECT_EQ(reader.ExtractFileData("meshes\\a.nif"), data);
}

// The folder has 9 + 240 = 249 characters, within the limit of 254, so CreateArchive accepts the
// name. The full path has 249 + 1 + 24 = 274, too long for the length byte of an embedded path. An
// archive of .dds files alone embeds its paths, so AddFile is where it fails.
TEST_F(TES4WriteTest, EmbeddedPathsLongerThanTheirLengthByteAreRefused) {
  const std::string folder = "textures\\" + std::string(240, 'f');
  const std::string name = folder + "\\" + std::string(20, 'n') + ".dds";
  TBSArchive archive;
  std::vector<std::string> names = {name};
  archive.CreateArchive(ArchivePath(), baFO3, names);
  EXPECT_EQ(ErrorOf([&] { archive.AddFile(name, Bytes{1}); }),
            "File path is longer than 255 characters: " + name);
}

}  // namespace
}  // namespace vesk
