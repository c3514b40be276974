/*
 * Writes general BA2 archives through TBSArchive and checks them in two ways: as raw bytes at
 * computed offsets, and by loading them into a second TBSArchive. A write goes CreateArchive,
 * which reserves one table record for each listed name, then AddFile, which appends data and fills
 * the next record, then Save, which adds the name table. RecordAt and Slice read the stored bytes
 * without the engine's reader, so a mistake made alike in writing and reading still shows. The
 * later tests feed damaged files to the loader and accept no exception but the engine's own error.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "archive/Codecs.h"
#include "archive/Hashes.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

using test::Bytes;
using test::ErrorOf;
using test::ReadU32;
using test::ReadU64;

// The array bound of 5 admits just a literal of four characters and its terminator, so a shorter
// tag has to be padded by hand: "nif\0" compiles, "nif" does not.
constexpr std::uint32_t Code(const char (&text)[5]) {
  return MakeMagic(text);
}

class BA2GeneralTest : public test::TempDirTest {
 protected:
  std::string ArchivePath() const { return Path("out.ba2").string(); }
};

// Fields stand in stored order and take 4*4 + 8 + 3*4 = 36 bytes in the file. The struct itself
// may be padded to 40, so it is filled field by field and not copied from the bytes.
struct RecordView {
  std::uint32_t NameHash, Ext, DirHash, Unknown;
  std::uint64_t Offset;
  std::uint32_t PackedSize, Size, Sentinel;
};

// Records follow the 24-byte header without gaps, so index 2 starts at 24 + 72 = 96. The index
// must be below the archive's file count.
RecordView RecordAt(const Bytes& file, std::size_t index) {
  const std::size_t at = 24 + 36 * index;
  return {ReadU32(file, at),      ReadU32(file, at + 4),  ReadU32(file, at + 8),
          ReadU32(file, at + 12), ReadU64(file, at + 16), ReadU32(file, at + 24),
          ReadU32(file, at + 28), ReadU32(file, at + 32)};
}

// The range must lie inside the file, as the iterators are not checked. A length of 0 gives empty
// bytes.
Bytes Slice(const Bytes& file, std::uint64_t offset, std::uint64_t length) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
               file.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

TEST_F(BA2GeneralTest, LayoutFieldByField) {
  const Bytes mesh = test::MakeBytes(100'000, 7);
  const Bytes material = test::ToBytes("ten bytes!");
  // Added in map order: upper case sorts first.
  test::WriteArchive(
      ArchivePath(), baFO4,
      {{"Meshes\\A.NIF", mesh}, {"materials/x.bgsmat", material}, {"sound\\empty", {}}},
      {.Compress = true});
  const Bytes file = test::ReadFileBytes(ArchivePath());

  // The header is 24 bytes: magic, version, type tag and file count of four bytes each, then the
  // 64-bit name table offset at 16, which is checked last.
  EXPECT_EQ(ReadU32(file, 0), Code("BTDX"));
  EXPECT_EQ(ReadU32(file, 4), 1u);
  EXPECT_EQ(ReadU32(file, 8), Code("GNRL"));
  EXPECT_EQ(ReadU32(file, 12), 3u);

  const RecordView a = RecordAt(file, 0), x = RecordAt(file, 1), empty = RecordAt(file, 2);
  // The hashes take the name apart: folder, base name and extension each have a field.
  // "Meshes\\A.NIF" must give the hash of "meshes" and the tag "nif", so case is folded, and
  // "materials/x.bgsmat" shows that a forward slash splits off the folder too.
  EXPECT_EQ(a.NameHash, HashFO4("A"));
  EXPECT_EQ(a.Ext, Code("nif\0"));
  EXPECT_EQ(a.DirHash, HashFO4("meshes"));
  EXPECT_EQ(x.NameHash, HashFO4("x"));
  EXPECT_EQ(x.Ext, Code("bgsm"));  // only the first four characters
  EXPECT_EQ(x.DirHash, HashFO4("materials"));
  EXPECT_EQ(empty.Ext, 0u);
  for (const RecordView& r : {a, x, empty}) {
    EXPECT_EQ(r.Unknown, 0x00100100u);
    EXPECT_EQ(r.Sentinel, 0xBAADF00Du);
  }

  // Data begins right behind the three records, at 24 + 108 = 132, with no padding there or
  // between files; each offset below is the previous one plus the bytes stored.
  const std::uint64_t dataStart = 24 + 36 * 3;
  EXPECT_EQ(a.Offset, dataStart);
  EXPECT_EQ(a.Size, mesh.size());
  // A packed size of 0 marks raw data, so the inflate check below makes sense only once this
  // holds.
  ASSERT_GT(a.PackedSize, 0u);
  EXPECT_LT(a.PackedSize, mesh.size());
  EXPECT_EQ(test::ZLibInflate(Slice(file, a.Offset, a.PackedSize), mesh.size()), mesh);
  EXPECT_EQ(x.Offset, a.Offset + a.PackedSize);
  EXPECT_EQ(x.PackedSize, 0u);  // under 32 bytes: raw
  EXPECT_EQ(Slice(file, x.Offset, x.Size), material);
  // An empty file still gets the offset where its data would start. As it is the last file, that
  // is also where the name table begins.
  EXPECT_EQ(empty.Offset, x.Offset + x.Size);
  EXPECT_EQ(empty.PackedSize, 0u);
  EXPECT_EQ(empty.Size, 0u);

  // Names as passed, after the data, to the end of the file.
  const std::uint64_t nameTable = ReadU64(file, 16);
  EXPECT_EQ(nameTable, empty.Offset);
  Bytes names;
  for (std::string_view name : {"Meshes\\A.NIF", "materials/x.bgsmat", "sound\\empty"}) {
    names.push_back(static_cast<std::uint8_t>(name.size()));
    // An entry is a 16-bit little-endian length and the characters, without a terminator. The high
    // byte can be a plain 0 because these names are shorter than 256.
    names.push_back(0);
    names.insert(names.end(), name.begin(), name.end());
  }
  EXPECT_EQ(Slice(file, nameTable, file.size() - nameTable), names);
}

// Data whose zlib stream (as the engine makes it) is exactly as long as the data itself.
Bytes DataWithStreamOfItsOwnLength() {
  // Each added zero lengthens the data by one byte but the stream hardly at all. With no zeros the
  // noise does not shrink and zlib's framing makes the stream longer than the data; with many
  // zeros it is shorter, so the search looks for the point where the two lengths meet.
  for (std::size_t zeros = 0; zeros < 400; ++zeros) {
    Bytes data(zeros, 0);
    const Bytes noise = test::MakeBytes(300, 99, false);
    data.insert(data.end(), noise.begin(), noise.end());
    Bytes packed;
    CompressZLib(data, packed);
    if (packed.size() == data.size()) return data;
  }
  // The failure does not end the test; the empty result lets the other cases still run.
  ADD_FAILURE() << "no data found whose stream has its own length";
  return {};
}

TEST_F(BA2GeneralTest, CompressionKeepsRawWhatDoesNotShrink) {
  struct Case {
    const char* what;
    Bytes data;
    bool packed;
  };
  // The rows sit on the edges of the rule: data under 32 bytes stays raw, and so does data whose
  // stream has exactly its own length. A stream that comes out longer is still stored packed.
  const Case cases[] = {
      {"31 bytes", test::MakeBytes(31, 1), false},
      {"32 bytes", Bytes(32, 'a'), true},
      {"stream as long as the data", DataWithStreamOfItsOwnLength(), false},
      {"stream longer than the data", test::MakeBytes(1000, 2, false), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteArchive(ArchivePath(), baFO4, {{"data\\file.bin", c.data}}, {.Compress = true});
    const Bytes file = test::ReadFileBytes(ArchivePath());
    const RecordView r = RecordAt(file, 0);
    EXPECT_EQ(r.Size, c.data.size());
    if (!c.packed) {
      EXPECT_EQ(r.PackedSize, 0u);
      EXPECT_EQ(Slice(file, r.Offset, r.Size), c.data);
      continue;
    }
    EXPECT_NE(r.PackedSize, 0u);
    // 0x78 0x9C is the zlib header for a 32 KB window at the default level, so this also pins the
    // compression level.
    EXPECT_EQ(Slice(file, r.Offset, 2), (Bytes{0x78, 0x9C}));
    EXPECT_EQ(test::ZLibInflate(Slice(file, r.Offset, r.PackedSize), c.data.size()), c.data);
  }
}

TEST_F(BA2GeneralTest, RefusalsLeaveTheArchiveWritableAndWriteNothing) {
  TBSArchive archive;
  EXPECT_EQ(ErrorOf([&] { archive.AddFile("meshes\\a.nif", Bytes{1}); }),
            "Archive is not in writing mode");
  std::vector<std::string> none;
  EXPECT_EQ(ErrorOf([&] { archive.CreateArchive(ArchivePath(), baFO4, none); }),
            "Archive requires predefined files list");
  // The empty list has to be refused before the temporary output file is created.
  EXPECT_EQ(test::TemporaryFilesFor(ArchivePath()), std::vector<std::filesystem::path>{});

  std::vector<std::string> names = {"x", "y", "z"};  // only the count matters
  archive.CreateArchive(ArchivePath(), baFO4, names);
  // The table space is reserved at creation, so data starts at 24 + 108 = 132 before any file is
  // added.
  EXPECT_EQ(archive.DataOffset(), 24 + 3 * 36);
  EXPECT_EQ(ErrorOf([&] { archive.SetArchiveFlags(1); }),
            "Archive flags are not supported for this archive type");
  EXPECT_EQ(ErrorOf([&] { archive.AddFile("readme", Bytes{1}); }),
            "File is missing the folder part: readme");
  EXPECT_EQ(ErrorOf([&] { archive.AddFile("meshes\\\xE4\xB8\xAD.nif", Bytes{1}); }),
            "File name has characters outside the archive code page: meshes\\\xE4\xB8\xAD.nif");
  archive.AddFile("meshes\\a.nif", Bytes{1});
  archive.AddFile("meshes\\b.nif", Bytes{2});
  // Neither refused name used up a record. The count follows the files added, not the three
  // reserved.
  EXPECT_EQ(archive.HeaderFO4().FileCount, 2u);
  // The third record was reserved but never filled, so the message ends in an empty name. The
  // failed Save must leave the archive open for the AddFile that follows.
  EXPECT_EQ(ErrorOf([&] { archive.Save(); }), "Archived file has no data: ");
  archive.AddFile("meshes\\c.nif", Bytes{3});

  EXPECT_EQ(ErrorOf([&] { archive.AddFile("meshes\\d.nif", Bytes{4}); }),
            "More files added than the archive was created for: meshes\\d.nif");
  EXPECT_EQ(archive.HeaderFO4().FileCount, 3u);
  archive.Save();
  // The total is 132 + 3 + 42 = 177 bytes, each name taking a 2-byte length and 12 characters. A
  // byte left behind by a refused add would show up here.
  const std::uintmax_t tables = 24 + 3 * 36, data = 3, nameTable = 3 * (2 + 12);
  EXPECT_EQ(std::filesystem::file_size(ArchivePath()), tables + data + nameTable);
}

struct RoundTripCase {
  bool compress;
  bool share;
};

class BA2GeneralRoundTrip : public BA2GeneralTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(BA2GeneralRoundTrip, EveryFieldAndByteComesBack) {
  // The first two files have equal contents, so that sharing has something to share. In map order
  // the upper-case C puts Cuirass.nif before copy.nif, which fixes their indexes as 0 and 1.
  const std::map<std::string, Bytes> files = {
      {"meshes\\armor\\Cuirass.nif", test::MakeBytes(70'000, 1)},
      {"meshes\\armor\\copy.nif", test::MakeBytes(70'000, 1)},
      {"sound\\fx\\hit.wav", test::MakeBytes(5000, 3, false)},
      {"scripts\\tiny.pex", test::ToBytes("tiny")},
      {"scripts\\empty.pex", {}},
  };
  TBSArchive writer;
  writer.SetCompress(GetParam().compress);
  writer.SetShareData(GetParam().share);
  std::vector<std::string> names(files.size());
  writer.CreateArchive(ArchivePath(), baFO4, names);
  for (const auto& [name, data] : files) writer.AddFile(name, data);
  // This copy is taken before Save, so the comparison below also proves that offsets and sizes are
  // final once a file has been added.
  const std::vector<TBSFileFO4> written = writer.FilesFO4();
  writer.Save();

  TBSArchive reader;
  reader.LoadFromFile(ArchivePath());
  EXPECT_EQ(reader.ArchiveType(), baFO4);
  EXPECT_EQ(reader.FormatName(), "Fallout 4 General");
  EXPECT_EQ(reader.Version(), 1u);
  EXPECT_EQ(reader.FileCount(), files.size());
  EXPECT_EQ(reader.HeaderFO4().Magic, Code("GNRL"));
  EXPECT_EQ(reader.HeaderFO4().FileCount, files.size());
  ASSERT_EQ(reader.FilesFO4().size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    const TBSFileFO4& w = written[i];
    const TBSFileFO4& r = reader.FilesFO4()[i];
    SCOPED_TRACE(w.Name);
    EXPECT_EQ(r.Name, w.Name);
    EXPECT_EQ(std::tie(r.NameHash, r.Ext, r.DirHash, r.Unknown, r.Offset, r.PackedSize, r.Size),
              std::tie(w.NameHash, w.Ext, w.DirHash, w.Unknown, w.Offset, w.PackedSize, w.Size));
    EXPECT_EQ(reader.ExtractFileData(w.Name), files.at(w.Name));
    EXPECT_EQ(reader.ExtractedFileSize(&r), files.at(w.Name).size());
  }
  const auto& stored = reader.FilesFO4();
  // The two offsets must agree exactly when sharing is on; without it the equal contents are
  // stored twice.
  EXPECT_EQ(stored[0].Offset == stored[1].Offset, GetParam().share);  // copy.nif and Cuirass.nif

  EXPECT_TRUE(reader.FileExists("MESHES/ARMOR/cuirass.NIF"));
  EXPECT_FALSE(reader.FileExists("meshes\\armor\\missing.nif"));
  // A name without a folder is an error here, not a plain false as for the unknown file above.
  EXPECT_EQ(ErrorOf([&] { reader.FileExists("cuirass.nif"); }),
            "File is missing the folder part: cuirass.nif");
  EXPECT_EQ(ErrorOf([&] { reader.ExtractFileData(std::string_view("meshes\\nope.nif")); }),
            "File not found in archive");
}

INSTANTIATE_TEST_SUITE_P(Options, BA2GeneralRoundTrip,
                         ::testing::Values(RoundTripCase{false, false}, RoundTripCase{true, false},
                                           RoundTripCase{true, true}));

TEST_F(BA2GeneralTest, IterationVisitsRecordsInOrderAndStops) {
  std::map<std::string, Bytes> files;
  // Counting from 100 keeps all numbers at three digits, so the map's text order is also the
  // numeric order.
  for (int i = 0; i < 40; ++i) files["data\\f" + std::to_string(100 + i)] = test::MakeBytes(100, i);
  test::WriteArchive(ArchivePath(), baFO4, files, {.Compress = true});
  TBSArchive archive;
  archive.LoadFromFile(ArchivePath());

  std::vector<std::string> visited;
  archive.IterateFiles(
      [&](TBSArchive&, const std::string& name, TFileRecord, const TBSFolderTES4* folder) {
        EXPECT_EQ(folder, nullptr);
        visited.push_back(name);
        // Returning true stops the iteration after the current file, so the third visit is counted
        // and a fourth must not happen.
        return visited.size() == 3;
      });
  EXPECT_EQ(visited, (std::vector<std::string>{"data\\f100", "data\\f101", "data\\f102"}));

  archive.Sync = std::make_shared<TMutexSync>();
  std::mutex mutex;
  std::multiset<std::string> seen;
  // With Sync set, the callback guards what it shares with a mutex and extracts before taking the
  // lock, so extractions may overlap.
  archive.IterateFiles(
      [&](TBSArchive& a, const std::string& name, TFileRecord record, const TBSFolderTES4*) {
        const Bytes data = a.ExtractFileData(record);
        std::lock_guard guard(mutex);
        EXPECT_EQ(data, files.at(name));
        seen.insert(name);
        return false;
      });
  EXPECT_EQ(seen.size(), files.size());
  // Both sizes are needed: if one file came twice and another not at all, the multiset would still
  // hold 40 names but the set only 39.
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), files.size());
}

TEST_F(BA2GeneralTest, AnArchiveWithoutRecordsLoadsAndReadsNoNames) {
  for (const char* tag : {"GNRL", "DX10"}) {
    SCOPED_TRACE(tag);
    Bytes header = test::ToBytes("BTDX");
    // After the magic come version, type tag, a file count of 0 and the name table offset in two
    // halves. Offset 9999 lies far outside this 24-byte file, so the load succeeds only if the
    // names are left unread when there are no records.
    for (std::uint32_t value : {1u, Code("GNRL"), 0u, 9999u, 0u}) {
      for (int i = 0; i < 4; ++i) header.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::copy(tag, tag + 4, header.begin() + 8);
    test::WriteFileBytes(ArchivePath(), header);
    TBSArchive archive;
    archive.LoadFromFile(ArchivePath());
    EXPECT_EQ(archive.ArchiveType(), std::string_view(tag) == "GNRL" ? baFO4 : baFO4dds);
    EXPECT_EQ(archive.FileCount(), 0u);
    EXPECT_FALSE(archive.FileExists("meshes\\a.nif"));
  }
}

TEST_F(BA2GeneralTest, ANameStoredTwiceIsFoundAsItsFirstRecord) {
  TBSArchive writer;
  std::vector<std::string> names(3);
  writer.CreateArchive(ArchivePath(), baFO4, names);
  writer.AddFile("meshes\\a.nif", test::ToBytes("first"));
  writer.AddFile("meshes\\b.nif", test::ToBytes("other"));
  // This differs from the first name in case and slash alone. The writer accepts it as a record of
  // its own, and a lookup must still settle on the earlier one.
  writer.AddFile("Meshes/A.NIF", test::ToBytes("second"));
  writer.Save();
  TBSArchive reader;
  reader.LoadFromFile(ArchivePath());
  EXPECT_EQ(reader.ExtractFileData("MESHES\\a.nif"), test::ToBytes("first"));
  EXPECT_EQ(reader.ExtractFileData("meshes/b.nif"), test::ToBytes("other"));
}

// Loads the file and extracts everything; returns the error, "" when all went well. Anything
// but the engine's own error fails the test.
std::string LoadAndExtractAll(const std::string& path) {
  try {
    TBSArchive archive;
    archive.LoadFromFile(path);
    // The extracted bytes are dropped, since only errors matter here; one thrown in the callback
    // travels through IterateFiles to the handlers below.
    archive.IterateFiles(
        [](TBSArchive& a, const std::string&, TFileRecord record, const TBSFolderTES4*) {
          a.ExtractFileData(record);
          return false;
        });
  } catch (const EBSArchiveError& e) {
    return e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unexpected failure: " << e.what();
  }
  return "";
}

TEST_F(BA2GeneralTest, TruncatedAndBitFlippedArchivesFailCleanly) {
  const std::string source = Path("source.ba2").string();
  const std::map<std::string, Bytes> files = {{"meshes\\a.nif", test::MakeBytes(300, 1)},
                                              {"meshes\\b.nif", test::ToBytes("raw")}};
  const std::map<std::string, Bytes> textures = {
      {"textures\\a.dds", test::MakeTexture({.Width = 512, .Height = 512, .Mips = 2}, 4)}};
  for (TBSArchiveType type : {baFO4, baFO4dds}) {
    SCOPED_TRACE(static_cast<int>(type));
    if (type == baFO4)
      test::WriteArchive(source, type, files, {.Compress = true});
    else
      test::WriteTextureArchive(source, textures, {.Compress = true});
    const Bytes good = test::ReadFileBytes(source);
    ASSERT_EQ(LoadAndExtractAll(source), "");
    // Every byte of the tables, and some of the (large) data between them.
    const std::size_t tableEnd = 24 + 96, nameTable = ReadU64(good, 16);
    std::vector<std::size_t> positions;
    for (std::size_t at = 0; at < good.size(); ++at)
      if (at < tableEnd || at >= nameTable || at % 997 == 0) positions.push_back(at);
    const std::string damaged = ArchivePath();
    for (std::size_t length : positions) {
      test::WriteFileBytes(damaged, Slice(good, 0, length));
      // Each length is below the full size and the name table comes last, so every cut loses part
      // of it and has to be reported, down to the empty file.
      EXPECT_NE(LoadAndExtractAll(damaged), "") << "truncated to " << length;
    }
    for (std::size_t at : positions) {
      for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
        Bytes bytes = good;
        bytes[at] ^= flip;
        test::WriteFileBytes(damaged, bytes);
        // The result is ignored because some flips do no harm, such as one in a field that loading
        // does not check. The helper itself fails the test on a foreign exception.
        LoadAndExtractAll(damaged);
      }
    }
  }
}

TEST_F(BA2GeneralTest, DamagedTablesAreNamed) {
  test::WriteArchive(ArchivePath(), baFO4, {{"meshes\\a.nif", test::MakeBytes(300, 1)}},
                     {.Compress = true});
  const Bytes good = test::ReadFileBytes(ArchivePath());
  // Writes the low `width` bytes of the value in little-endian order into a copy, so each case
  // carries a single damaged field.
  auto patched = [&](std::size_t at, std::uint64_t value, int width) {
    Bytes bytes = good;
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    std::string message;
  };
  // The record starts at 24, so its offset, packed size and size fields are at 40, 48 and 52. The
  // first data offset lies inside the file and only the end of the data runs out. The all-ones
  // offset would wrap to a small number if a length were simply added to it. For the size, deflate
  // expands at most about 1032 to 1, so a few hundred packed bytes cannot yield 4 GB.
  const Case cases[] = {
      {"type tag", patched(8, Code("XXXX"), 4), "Unknown BA2 archive type"},
      {"file count", patched(12, 0x10000000, 4),
       "Archive is damaged: file table runs past the end of the file"},
      {"name table offset", patched(16, good.size() + 1, 8),
       "Archive is damaged: name table lies outside the file"},
      {"data offset", patched(24 + 16, good.size() - 10, 8),
       "Archive is damaged: data of meshes\\a.nif lies past the end of the file"},
      {"negative offset", patched(24 + 16, ~std::uint64_t{0}, 8),
       "Archive is damaged: data of meshes\\a.nif lies past the end of the file"},
      {"size", patched(24 + 28, 0xFFFFFFFF, 4),
       "Archive is damaged: uncompressed size of meshes\\a.nif is impossible for its packed size"},
      // A stream cut short extracts as the games do; verify names it.
      {"packed size", patched(24 + 24, 3, 4), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFileBytes(ArchivePath(), c.bytes);
    EXPECT_EQ(LoadAndExtractAll(ArchivePath()), c.message);
  }
}

}  // namespace
}  // namespace vesk
