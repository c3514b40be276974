/*
 * Writes small archives, damages chosen bytes of them on disk and checks the exact text that
 * VerifyFiles reports for each file, where an empty text means whole. The tests share one route:
 * an archive is written to ArchivePath, its records are looked up, Patch, Swap or a direct edit
 * changes the bytes, and Problems loads the result again and collects the reports by name. Because
 * everything goes through that one path, records have to be read before the damage that changes
 * them. Several tests also extract the damaged file, since extraction can accept what verification
 * reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "archive/Hashes.h"
#include "archive/VerifyArchive.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

using test::Bytes;
using test::Cat;
using test::LE32;

// Puts the low half first, so 0x0000000100000002 becomes 02 00 00 00 01 00 00 00, the order in
// which the archive tables store 64-bit hashes and offsets.
Bytes LE64(std::uint64_t v) {
  return Cat({LE32(static_cast<std::uint32_t>(v)), LE32(static_cast<std::uint32_t>(v >> 32))});
}

class VerifyTest : public test::TempDirTest {
 protected:
  std::string ArchivePath() const { return Path("a.arc").string(); }

  // Every file's problem by name, "" for a whole one.
  std::map<std::string, std::string> Problems(bool parallel = false) {
    // The archive is loaded afresh from disk on each call, so the result reflects whatever was
    // patched into the file before.
    TBSArchive archive;
    archive.LoadFromFile(ArchivePath());
    // Only the parallel runs give the archive a sync object. The callback below takes its lock in
    // both modes, so the map stays intact even if reports arrive from several threads.
    if (parallel) archive.Sync = std::make_shared<TMutexSync>();
    std::mutex mutex;
    std::map<std::string, std::string> problems;
    VerifyFiles(archive, [&](const std::string& name, const std::string& problem) {
      const std::lock_guard guard(mutex);
      // emplace does not insert a name that is already there, so a second report for a file fails
      // here. A file that is not reported at all passes unnoticed and has to be caught by the
      // caller, by counting or by looking the name up.
      EXPECT_TRUE(problems.emplace(name, problem).second) << name << " reported twice";
    });
    return problems;
  }

  // Replaces the one place in the archive that holds `before` by `after`.
  void Patch(const Bytes& before, const Bytes& after) {
    Bytes bytes = test::ReadFileBytes(ArchivePath());
    const auto at = std::search(bytes.begin(), bytes.end(), before.begin(), before.end());
    ASSERT_NE(at, bytes.end()) << "pattern not found";
    // The second search starts one byte after the first match, so that it also finds a match
    // overlapping the first. A pattern that occurs twice would leave it open which field is being
    // damaged.
    ASSERT_EQ(std::search(at + 1, bytes.end(), before.begin(), before.end()), bytes.end())
        << "pattern found twice";
    // Bytes are overwritten in place and the file keeps its length. With both patterns equally
    // long, everything behind them stays where the tables say it is. A failed assertion above
    // returns from Patch alone, and the caller goes on unless it checks for fatal failures.
    std::copy(after.begin(), after.end(), at);
    test::WriteFileBytes(ArchivePath(), bytes);
  }

  // Swaps the one place that holds `a` with the one that holds `b` (of the same length).
  void Swap(const Bytes& a, const Bytes& b) {
    ASSERT_EQ(a.size(), b.size());
    // The marker keeps each pattern unique on the way. Writing b straight over a would leave b in
    // the file twice, and the next Patch would refuse it. The marker itself must not occur in the
    // archive, which the last Patch checks.
    const Bytes marker(a.size(), 0xEE);
    Patch(a, marker);
    Patch(b, a);
    Patch(marker, b);
  }

  // Returns a copy, chunks included, so the record stays usable after the local archive is gone
  // and the file on disk has been patched.
  TBSFileFO4 RecordFO4(const std::string& name) {
    TBSArchive archive;
    archive.LoadFromFile(ArchivePath());
    for (const TBSFileFO4& record : archive.FilesFO4())
      if (record.Name == name) return record;
    // FAIL() cannot be used in a function that returns a value, so this records the failure, and
    // the caller goes on with an empty record.
    ADD_FAILURE() << name << " is not in the archive";
    return {};
  }

  // Loads the caller's archive and returns a reference into it, so that archive must outlive the
  // use of the record. A second call loads it again; callers that need two records copy the first,
  // or its bytes, before that. The name must exist, and the archive must be of a kind whose
  // records are TBSFileTES4.
  const TBSFileTES4& RecordTES4(TBSArchive& archive, const std::string& name) {
    archive.LoadFromFile(ArchivePath());
    TFileRecord record;
    archive.IterateFiles(
        [&](TBSArchive&, const std::string& n, TFileRecord r, const TBSFolderTES4*) {
          if (n == name) record = r;
          return n == name;
        });
    return *std::get<const TBSFileTES4*>(record);
  }
};

// The message texts show 32-bit values with 8 digits and 64-bit ones with 16, padded with zeros:
// Hex(0x1F, 8) gives 0x0000001F. The buffer holds exactly the longest case, two characters for 0x,
// 16 digits and the terminator, so digits must not exceed 16.
std::string Hex(std::uint64_t value, int digits) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// Rebuilds the 16 bytes of a file's table entry, 8 of hash, 4 of size and 4 of offset, to serve as
// a search pattern for Patch. Hash and offset together make it specific to one file.
Bytes RecordBytes(const TBSFileTES4& file) {
  return Cat({LE64(file.Hash), LE32(file.Size), LE32(static_cast<std::uint32_t>(file.Offset))});
}

// No terminator is added, so the pattern also matches a name that stands in the middle of a longer
// string.
Bytes Text(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Other tests rely on these sizes and on the number of files: 31 bytes in the BA2 patterns, 5'000
// and 70'000 in the expected zlib messages, and five entries in the computed end of the BA2
// tables. Change them together.
const std::map<std::string, Bytes> kFiles = {
    {"meshes\\empty.nif", {}},
    {"meshes\\small.nif", test::MakeBytes(31, 1)},
    {"meshes\\text.nif", test::MakeBytes(70'000, 2)},
    {"sound\\noise.wav", test::MakeBytes(20'000, 3, false)},
    {"scripts\\deep\\er\\x.pex", test::MakeBytes(5'000, 4)},
};

// Shared contents included: files that point at the very same bytes are whole.
TEST_F(VerifyTest, EveryKindTheEngineWritesIsWhole) {
  auto files = kFiles;
  files["meshes\\copy.nif"] = kFiles.at("meshes\\text.nif");
  files["meshes\\small2.nif"] = kFiles.at("meshes\\small.nif");
  for (TBSArchiveType type : {baTES3, baTES4, baFO3, baSSE, baFO4})
    for (bool compress : {false, true}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(type) << " compress " << compress);
      std::filesystem::remove(ArchivePath());
      test::WriteArchive(ArchivePath(), type, files, {.Compress = compress, .ShareData = true});
      // The same archive is verified without and with a sync object, and both runs must agree.
      for (bool parallel : {false, true}) {
        const auto problems = Problems(parallel);
        // The loop below looks only at files that were reported, so the count is what catches one
        // that was left out.
        EXPECT_EQ(problems.size(), files.size());
        for (const auto& [name, problem] : problems) EXPECT_EQ(problem, "") << name;
      }
    }
  // copy.dds is made with the same arguments as big.dds, which gives ShareData identical contents
  // to store once. The cube map holds six faces of 128 bytes.
  const std::map<std::string, Bytes> textures = {
      {"textures\\big.dds", test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 1)},
      {"textures\\small.dds",
       test::MakeTexture({.Width = 64, .Height = 32, .Mips = 7, .FourCC = "DXT5"}, 8, 2)},
      {"textures\\cube.dds", test::MakeDDS({.Width = 16, .Height = 16, .Cube = true}, 6 * 128, 3)},
      {"textures\\copy.dds", test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 1)},
  };
  for (bool compress : {false, true}) {
    std::filesystem::remove(ArchivePath());
    test::WriteTextureArchive(ArchivePath(), textures, {.Compress = compress, .ShareData = true});
    const auto problems = Problems(true);
    EXPECT_EQ(problems.size(), textures.size());
    for (const auto& [name, problem] : problems) EXPECT_EQ(problem, "") << name;
  }
}

// The game finds a file by the hashes of its name, in BSA tables by searching them in hash order:
// a record whose hash is not its name's, or a table out of that order, loses the file in the game
// (or gives it another name on extraction) while every byte still decodes.
TEST_F(VerifyTest, TableEntriesTheGameCannotFindAFileByAreDamaged) {
  const std::uint64_t smallHash = HashTES4("small", ".nif");
  const std::uint64_t soundHash = HashTES4("sound", "");
  // Each pair differs in one respect only: two folders with a file of the same name, or two files
  // in the same folder. Swapping them therefore disturbs either the folder order or the file
  // order, not both.
  const std::map<std::string, Bytes> twoFolders = {{"a\\x.nif", test::MakeBytes(100, 1)},
                                                   {"b\\x.nif", test::MakeBytes(100, 2)}};
  const std::map<std::string, Bytes> twoFiles = {{"meshes\\aa.nif", test::MakeBytes(100, 1)},
                                                 {"meshes\\bb.nif", test::MakeBytes(100, 2)}};
  // Which of two entries comes first in hash order; the other is reported once they are swapped.
  const bool aFirst = HashTES4("a", "") < HashTES4("b", "");
  // Say aa has the lower hash: the table reads aa, bb and after the swap bb, aa. The check meets
  // aa in second place with a hash not above bb's, so aa is the file expected in the report, and
  // bb counts as whole.
  const bool aaFirst = HashTES4("aa", ".nif") < HashTES4("bb", ".nif");
  struct Case {
    const char* Label;
    TBSArchiveType Type;
    const std::map<std::string, Bytes>* Files;
    // Runs once the archive has been written, because most of the patterns need offsets or hashes
    // that are read from it.
    std::function<void()> Damage;
    std::map<std::string, std::string> Expected;  // every other file is whole
  };
  // The renaming cases keep the length of the name, so nothing behind it moves. The file is then
  // listed under its new name, while its record still has the hash of the old one, and the
  // expected text shows both hashes.
  const std::vector<Case> cases = {
      {"BA2 name hash zeroed",
       baFO4,
       &kFiles,
       [&] {
         // A general BA2 record begins with name hash, extension and folder hash, four bytes each.
         // All three go into the pattern to pin down one record, though only the first is changed.
         Patch(Cat({LE32(HashFO4("text")), LE32(MakeMagic("nif\0")), LE32(HashFO4("meshes"))}),
               Cat({LE32(0), LE32(MakeMagic("nif\0")), LE32(HashFO4("meshes"))}));
       },
       {{"meshes\\text.nif",
         "name hash 0x00000000 does not match the name's " + Hex(HashFO4("text"), 8)}}},
      {"BA2 extension and folder hash changed",
       baFO4,
       &kFiles,
       [&] {
         // Two of the three fields are changed at once, which shows that the problems of one file
         // are joined with a semicolon, folder hash before extension.
         Patch(Cat({LE32(HashFO4("noise")), LE32(MakeMagic("wav\0")), LE32(HashFO4("sound"))}),
               Cat({LE32(HashFO4("noise")), LE32(MakeMagic("wav\1")), LE32(HashFO4("sond"))}));
       },
       {{"sound\\noise.wav", "folder hash " + Hex(HashFO4("sond"), 8) +
                                 " does not match the name's " + Hex(HashFO4("sound"), 8) +
                                 "; extension field " + Hex(MakeMagic("wav\1"), 8) +
                                 " does not match the name's " + Hex(MakeMagic("wav\0"), 8)}}},
      {"BSA file hash byte changed",
       baFO3,
       &kFiles,
       [&] {
         TBSArchive archive;
         const Bytes before = RecordBytes(RecordTES4(archive, "meshes\\small.nif"));
         // The archive is closed before Patch rewrites the file it was loaded from.
         archive.Close();
         Bytes after = before;
         // The hash is stored with its lowest byte first, so flipping the lowest bit of byte 0
         // turns the value into smallHash ^ 1, as the expected text has it.
         after[0] ^= 0x01;
         Patch(before, after);
       },
       {{"meshes\\small.nif", "file hash " + Hex(smallHash ^ 1, 16) +
                                  " does not match the name's " + Hex(smallHash, 16)}}},
      {"BSA file renamed",
       baSSE,
       &kFiles,
       [&] { Patch(Text("small.nif"), Text("smalx.nif")); },
       {{"meshes\\smalx.nif", "file hash " + Hex(smallHash, 16) + " does not match the name's " +
                                  Hex(HashTES4("smalx", ".nif"), 16)}}},
      {"BSA folder hash byte changed",
       baTES4,
       &kFiles,
       [&] {
         Bytes after = LE64(soundHash);
         after[0] ^= 0x01;
         Patch(LE64(soundHash), after);
       },
       {{"sound\\noise.wav", "folder hash " + Hex(soundHash ^ 1, 16) +
                                 " does not match the name's " + Hex(soundHash, 16)}}},
      {"BSA folders out of hash order",
       baFO3,
       &twoFolders,
       [&] {
         // The folder blocks (name, file record) change places, and so do the folder hashes.
         TBSArchive archive;
         // A folder block starts with the name as a length byte, the letter and a zero, and the
         // length of 2 counts that zero. An octal escape takes octal digits only, so the letter
         // after \2 remains a letter. With the 16-byte file record each block is 19 bytes long.
         const Bytes a = Cat({Text("\2a"), Bytes{0}, RecordBytes(RecordTES4(archive, "a\\x.nif"))});
         const Bytes b = Cat({Text("\2b"), Bytes{0}, RecordBytes(RecordTES4(archive, "b\\x.nif"))});
         archive.Close();
         Swap(a, b);
         // Moving the hashes along with the blocks keeps every hash beside its own name, so the
         // order is the only fault left. The rest of each folder record can stay, since both
         // folders have one file and blocks of equal length.
         Swap(LE64(HashTES4("a", "")), LE64(HashTES4("b", "")));
       },
       {{aFirst ? "a\\x.nif" : "b\\x.nif",
         "folder hash " + Hex(HashTES4(aFirst ? "a" : "b", ""), 16) +
             " is out of hash order: not above " + (aFirst ? "b" : "a") + " before it"}}},
      {"BSA files out of hash order",
       baSSE,
       &twoFiles,
       [&] {
         TBSArchive archive;
         const Bytes aa = RecordBytes(RecordTES4(archive, "meshes\\aa.nif"));
         const Bytes bb = RecordBytes(RecordTES4(archive, "meshes\\bb.nif"));
         archive.Close();
         Swap(aa, bb);
         // The names move with the records; otherwise each hash would sit beside the wrong name
         // and be reported as a mismatch instead of an order fault.
         Swap(Text("aa.nif"), Text("bb.nif"));
       },
       {{aaFirst ? "meshes\\aa.nif" : "meshes\\bb.nif",
         "file hash " + Hex(HashTES4(aaFirst ? "aa" : "bb", ".nif"), 16) +
             " is out of hash order: not above " + (aaFirst ? "bb.nif" : "aa.nif") +
             " before it"}}},
      {"Morrowind file renamed",
       baTES3,
       &kFiles,
       [&] { Patch(Text("meshes\\text.nif"), Text("meshes\\next.nif")); },
       {{"meshes\\next.nif", "hash " + Hex(HashTES3("meshes\\text.nif"), 16) +
                                 " does not match the name's " +
                                 Hex(HashTES3("meshes\\next.nif"), 16)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    std::filesystem::remove(ArchivePath());
    test::WriteArchive(ArchivePath(), c.Type, *c.Files, {.Compress = true});
    // An assertion that fails inside Patch ends only Patch. Without this check the test would go
    // on to verify an archive that was not damaged as intended.
    ASSERT_NO_FATAL_FAILURE(c.Damage());
    const auto problems = Problems(true);
    // This loop catches an expected file that is missing from the report, the next one compares
    // the texts. A file that is reported but not expected must have an empty problem.
    for (const auto& [name, problem] : c.Expected) EXPECT_TRUE(problems.contains(name)) << name;
    for (const auto& [name, problem] : problems) {
      const auto expected = c.Expected.find(name);
      EXPECT_EQ(problem, expected == c.Expected.end() ? "" : expected->second) << name;
    }
  }
}

// Sharing stores identical contents once, so files may point at the very same bytes. Data that
// partly overlaps other data, lies inside the tables, or texture chunks that do not match the mip
// chain packing cuts along, all extract as something else than what was packed.
TEST_F(VerifyTest, DataThatLiesWrongIsDamaged) {
  const std::map<std::string, Bytes> textures = {
      {"textures\\a.dds", test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 1)},
      {"textures\\b.dds", test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 2)},
  };
  using TExpected = std::map<std::string, std::string>;
  // The end is inclusive: offset 0 with length 31 gives "bytes 0-30". The length must be at least
  // 1.
  const auto bytes = [](std::int64_t offset, std::uint64_t length) {
    return "bytes " + std::to_string(offset) + "-" +
           std::to_string(static_cast<std::uint64_t>(offset) + length - 1);
  };
  const auto inTables = [](std::int64_t tablesEnd) {
    return " lies inside the header and tables, which end at byte " + std::to_string(tablesEnd);
  };
  // Gives the first 16 bytes of a chunk's record, offset, packed size and size, which are enough
  // to find it and to change any of the three.
  const auto chunkBytes = [](const TBSTexChunkRec& c) {
    return Cat({LE64(c.Offset), LE32(c.PackedSize), LE32(c.Size)});
  };
  const auto tablesEnd = [&] {
    TBSArchive archive;
    archive.LoadFromFile(ArchivePath());
    return archive.DataOffset();
  };
  struct Case {
    const char* Label;
    TBSArchiveType Type;
    // Expected texts are returned, not listed beforehand, because they quote offsets that are
    // known only after the archive has been written.
    std::function<TExpected()> Damage;  // returns the problems expected; other files are whole
  };
  const std::vector<Case> cases = {
      {"BA2 file at offset 0", baFO4,
       [&] {
         const TBSFileFO4 small = RecordFO4("meshes\\small.nif");
         // A packed size of 0 marks data stored raw. The pattern expects it for this file of 31
         // bytes even though the archive is written with Compress, so the 31 bytes are also its
         // length on disk.
         Patch(Cat({LE64(small.Offset), LE32(0), LE32(31)}), Cat({LE64(0), LE32(0), LE32(31)}));
         // The tables end after a 24-byte header and 36 bytes for each file: 24 + 36 * 5 = 204.
         const std::int64_t tables = 24 + 36 * static_cast<std::int64_t>(kFiles.size());
         return TExpected{{"meshes\\small.nif", "data at " + bytes(0, 31) + inTables(tables)}};
       }},
      {"BA2 file in the name table", baFO4,
       [&] {
         const TBSFileFO4 small = RecordFO4("meshes\\small.nif");
         TBSArchive archive;
         archive.LoadFromFile(ArchivePath());
         // The name table follows the file data, so a file moved to its very first byte is past
         // the header and tables but still not in the data area.
         const std::int64_t names = archive.HeaderFO4().FileTableOffset;
         archive.Close();
         Patch(Cat({LE64(small.Offset), LE32(0), LE32(31)}), Cat({LE64(names), LE32(0), LE32(31)}));
         return TExpected{
             {"meshes\\small.nif", "data at " + bytes(names, 31) +
                                       " runs into the name table, which starts at byte " +
                                       std::to_string(names)}};
       }},
      {"BSA file at offset 0", baFO3,
       [&] {
         TBSArchive archive;
         // Taken by value, because the reference that RecordTES4 returns points into the archive
         // closed on the next line.
         const TBSFileTES4 small = RecordTES4(archive, "meshes\\small.nif");
         archive.Close();
         TBSFileTES4 moved = small;
         moved.Offset = 0;
         Patch(RecordBytes(small), RecordBytes(moved));
         return TExpected{
             {"meshes\\small.nif", "data at " + bytes(0, small.RawSize()) + inTables(tablesEnd())}};
       }},
      {"BSA files partly overlapping", baSSE,
       [&] {
         TBSArchive archive;
         const TBSFileTES4 small = RecordTES4(archive, "meshes\\small.nif");
         const TBSFileTES4 text = RecordTES4(archive, "meshes\\text.nif");
         archive.Close();
         TBSFileTES4 moved = small;
         // The shift by one byte is what makes this damage: files at the very same bytes count as
         // shared, while this one begins inside the other's data. Both files are reported, each
         // naming the other.
         moved.Offset = text.Offset + 1;
         Patch(RecordBytes(small), RecordBytes(moved));
         const std::string smallAt = bytes(moved.Offset, small.RawSize());
         const std::string textAt = bytes(text.Offset, text.RawSize());
         return TExpected{
             {"meshes\\small.nif",
              "data at " + smallAt + " overlaps data of meshes\\text.nif at " + textAt},
             {"meshes\\text.nif",
              "data at " + textAt + " overlaps data of meshes\\small.nif at " + smallAt}};
       }},
      {"texture chunks partly overlapping", baFO4dds,
       [&] {
         const TBSTexChunkRec a = RecordFO4("textures\\a.dds").TexChunks.at(0);
         TBSTexChunkRec b = RecordFO4("textures\\b.dds").TexChunks.at(0);
         const Bytes before = chunkBytes(b);
         // The chunks are stored raw, so Size is their length on disk. Starting 100 bytes after
         // a's chunk, b's chunk runs across nearly all of it, and both textures are reported.
         b.Offset = a.Offset + 100;
         Patch(before, chunkBytes(b));
         const std::string aAt = bytes(a.Offset, a.Size);
         const std::string bAt = bytes(b.Offset, b.Size);
         return TExpected{{"textures\\a.dds",
                           "chunk 0 at " + aAt + " overlaps chunk 0 of textures\\b.dds at " + bAt},
                          {"textures\\b.dds",
                           "chunk 0 at " + bAt + " overlaps chunk 0 of textures\\a.dds at " + aAt}};
       }},
      {"texture chunk one byte short of its mip level", baFO4dds,
       [&] {
         TBSTexChunkRec a = RecordFO4("textures\\a.dds").TexChunks.at(0);
         const Bytes before = chunkBytes(a);
         // The top level of 1024 x 512 pixels at half a byte each takes 262144 bytes, so one less
         // gives the 262143 in the message.
         --a.Size;
         Patch(before, chunkBytes(a));
         return TExpected{
             {"textures\\a.dds", "chunk 0 holds 262143 bytes, but mip level 0 is 262144 bytes"}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    std::filesystem::remove(ArchivePath());
    if (c.Type == baFO4dds)  // stored raw: extraction would rebuild a file from any chunk sizes
      test::WriteTextureArchive(ArchivePath(), textures);
    else
      test::WriteArchive(ArchivePath(), c.Type, kFiles, {.Compress = true});
    const TExpected expected = c.Damage();
    const auto problems = Problems(true);
    // As in the test above, presence is checked first and then every text, with an empty one for
    // each file not expected.
    for (const auto& [name, problem] : expected) EXPECT_TRUE(problems.contains(name)) << name;
    for (const auto& [name, problem] : problems) {
      const auto found = expected.find(name);
      EXPECT_EQ(problem, found == expected.end() ? "" : found->second) << name;
    }
  }
}

TEST_F(VerifyTest, AFlippedByteInsideLZ4DataFailsTheFrameChecksum) {
  test::WriteArchive(ArchivePath(), baSSE, kFiles, {.Compress = true});
  std::int64_t middle = 0;
  {
    TBSArchive archive;
    const TBSFileTES4& noise = RecordTES4(archive, "sound\\noise.wav");
    // Points halfway into the stored bytes of the file, well away from the start and the end of
    // the LZ4 frame. The block around this closes the archive before the file is rewritten.
    middle = noise.Offset + noise.RawSize() / 2;
  }
  Bytes bytes = test::ReadFileBytes(ArchivePath());
  // A single bit changes. The content checksum comes after the data in an LZ4 frame, so the
  // expected message means that the frame was decoded up to there.
  bytes[static_cast<std::size_t>(middle)] ^= 0x20;
  test::WriteFileBytes(ArchivePath(), bytes);

  const auto problems = Problems(true);
  EXPECT_EQ(problems.at("sound\\noise.wav"), "lz4 data: content checksum does not match");
  EXPECT_EQ(problems.at("meshes\\text.nif"), "");
  // Extraction keeps its one message for every LZ4 fault.
  TBSArchive archive;
  archive.LoadFromFile(ArchivePath());
  EXPECT_EQ(test::ErrorOf([&] { archive.ExtractFileData("sound\\noise.wav"); }),
            "lz4 decompression size mismatch");
}

// Extraction keeps what a cut stream gives, zero-filled, as the games do; verification names it.
TEST_F(VerifyTest, ATruncatedZLibStreamExtractsButIsDamaged) {
  test::WriteArchive(ArchivePath(), baFO3, kFiles, {.Compress = true});
  std::uint32_t size = 0;
  std::int64_t offset = 0;
  {
    TBSArchive archive;
    const TBSFileTES4& file = RecordTES4(archive, "meshes\\text.nif");
    size = file.Size;
    offset = file.Offset;
  }
  const Bytes position = LE32(static_cast<std::uint32_t>(offset));
  // The stored size covers a 4-byte length field and the stream behind it, so the field is kept
  // and only the stream is halved: 1004 becomes 4 + 1000 / 2 = 504. The offset is part of the
  // pattern to make it unique.
  Patch(Cat({LE32(size), position}), Cat({LE32(4 + (size - 4) / 2), position}));

  const auto problems = Problems();
  const std::string& problem = problems.at("meshes\\text.nif");
  // How many bytes come out of half a stream depends on how it was compressed, so only the fixed
  // start and end of the message are compared.
  EXPECT_TRUE(problem.starts_with("zlib stream is cut short: ")) << problem;
  EXPECT_TRUE(problem.ends_with(" of 70000 bytes")) << problem;
  EXPECT_EQ(problems.at("scripts\\deep\\er\\x.pex"), "");
  TBSArchive archive;
  archive.LoadFromFile(ArchivePath());
  // The size stays the recorded one although the stream gave less.
  EXPECT_EQ(archive.ExtractFileData("meshes\\text.nif").size(), 70'000u);
}

TEST_F(VerifyTest, AGeneralBA2RecordLargerThanItsStreamIsDamaged) {
  test::WriteArchive(ArchivePath(), baFO4, kFiles, {.Compress = true});
  TBSFileFO4 record;
  {
    TBSArchive archive;
    archive.LoadFromFile(ArchivePath());
    for (const TBSFileFO4& r : archive.FilesFO4())
      if (r.Name == "scripts\\deep\\er\\x.pex") record = r;
  }
  // A packed size of 0 would mean raw data without a zlib stream, and the case below would test
  // nothing.
  ASSERT_NE(record.PackedSize, 0u);
  // Only the recorded size grows, from 5'000 to 5'010. The stream is untouched and still ends
  // after 5'000 bytes, which gives both figures in the message.
  Patch(Cat({LE64(record.Offset), LE32(record.PackedSize), LE32(5'000)}),
        Cat({LE64(record.Offset), LE32(record.PackedSize), LE32(5'010)}));
  EXPECT_EQ(Problems(true).at("scripts\\deep\\er\\x.pex"),
            "zlib stream ends after 5000 of 5010 bytes");
}

// Where a file's zlib stream and the fields about it lie in an archive's bytes.
struct TStreamPlace {
  std::size_t StoredLengthField;  // the stream's stored length (a BSA's includes the size field)
  std::size_t SizeField;          // the file's recorded size
  // One past the last byte of the stream, so the byte before it is the stream's last.
  std::size_t StreamEnd;
  // Counts the zlib stream alone, without the size field that a BSA stores in front of it.
  std::uint32_t StreamLength;
};

// Takes the first match and, unlike Patch, does not look for a second. A miss is recorded as a
// failure that does not stop the test, and the result is then the size of the data.
std::size_t Find(const Bytes& bytes, const Bytes& pattern) {
  const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  EXPECT_NE(at, bytes.end()) << "pattern not found";
  return static_cast<std::size_t>(at - bytes.begin());
}

// One byte of the stream missing, one byte more or less in it than the record says, or a damaged
// stream: verify says which, with the figures, and extraction of a BSA and of a BA2 alike keeps
// what the stream gives at the recorded size, as the games do; only the damaged stream fails.
TEST_F(VerifyTest, ZLibStreamFaultsAreNamedAndExtractedAlikeInBSAAndBA2) {
  const Bytes data = test::MakeBytes(16'000, 6);
  const std::string name = "meshes\\a.nif";
  const auto bsaPlace = [&](const Bytes& bytes) {
    TBSArchive archive;
    const TBSFileTES4& file = RecordTES4(archive, name);
    const auto offset = static_cast<std::size_t>(file.Offset);
    // Adding 8 skips the hash in the file's record and lands on its size. The recorded size of a
    // compressed file stands in the first four bytes of its data, hence SizeField is the data
    // offset itself, and the stream is four bytes shorter than the stored data.
    return TStreamPlace{Find(bytes, RecordBytes(file)) + 8, offset, offset + file.RawSize(),
                        file.RawSize() - 4};
  };
  const auto ba2Place = [&](const Bytes& bytes) {
    const TBSFileFO4 file = RecordFO4(name);
    const auto offset = static_cast<std::size_t>(file.Offset);
    const std::size_t fields =
        Find(bytes, Cat({LE64(file.Offset), LE32(file.PackedSize), LE32(file.Size)})) + 8;
    // In a BA2 both fields stand in the record: after the 8-byte offset comes the packed size, and
    // four bytes further the size. The data is the stream alone, so nothing is subtracted.
    return TStreamPlace{fields, fields + 4, offset + file.PackedSize, file.PackedSize};
  };
  const auto put = [](Bytes& bytes, std::size_t at, std::uint32_t value) {
    const Bytes field = LE32(value);
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  };
  struct Case {
    const char* what;
    std::function<void(Bytes&, const TStreamPlace&)> damage;
    // Takes the place as it was before the damage, because one of the messages quotes the stream's
    // length.
    std::function<std::string(const TStreamPlace&)> problem;
    Bytes extracted;  // empty: extraction fails with "Data error"
  };
  // The last case inverts the final byte of the stream. A zlib stream ends with an Adler-32
  // checksum of four bytes, so the data still decodes and only the check at the end fails.
  const Case cases[] = {
      {"stream one byte short",
       [&](Bytes& b, const TStreamPlace& p) {
         // The missing byte belongs to the checksum at the end, which explains the message: all
         // 16000 bytes have come out, yet the stream has not reached its end.
         put(b, p.StoredLengthField, test::ReadU32(b, p.StoredLengthField) - 1);
       },
       [](const TStreamPlace& p) {
         return "zlib stream is cut short: its " + std::to_string(p.StreamLength - 1) +
                " stored bytes run out before its end, after 16000 of 16000 bytes";
       },
       data},
      {"stream one byte longer than recorded",
       [&](Bytes& b, const TStreamPlace& p) { put(b, p.SizeField, 15'999); },
       [](const TStreamPlace&) {
         // The stream still yields 16'000 bytes, one more than recorded, and extraction returns
         // the first 15'999.
         return std::string("zlib stream runs past its recorded size of 15999 bytes");
       },
       Bytes(data.begin(), data.end() - 1)},
      {"stream one byte shorter than recorded",
       [&](Bytes& b, const TStreamPlace& p) { put(b, p.SizeField, 16'001); },
       [](const TStreamPlace&) {
         // Here the record asks for a byte the stream does not have, and extraction fills it with
         // zero.
         return std::string("zlib stream ends after 16000 of 16001 bytes");
       },
       Cat({data, Bytes{0}})},
      {"damaged stream",
       [](Bytes& b, const TStreamPlace& p) { b[p.StreamEnd - 1] ^= 0xFF; },
       [](const TStreamPlace&) { return std::string("zlib data: incorrect data check"); },
       {}},
  };
  const std::pair<TBSArchiveType, std::function<TStreamPlace(const Bytes&)>> kinds[] = {
      {baFO3, bsaPlace}, {baFO4, ba2Place}};
  for (const auto& [type, place] : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (type == baFO3 ? "BSA 104: " : "BA2: ") << c.what);
      test::WriteArchive(ArchivePath(), type, {{name, data}}, {.Compress = true});
      Bytes bytes = test::ReadFileBytes(ArchivePath());
      // The place has to be worked out before the damage, since it is found by searching for the
      // record's original fields.
      const TStreamPlace where = place(bytes);
      c.damage(bytes, where);
      test::WriteFileBytes(ArchivePath(), bytes);

      EXPECT_EQ(Problems().at(name), c.problem(where));
      TBSArchive archive;
      archive.LoadFromFile(ArchivePath());
      if (c.extracted.empty())
        EXPECT_EQ(test::ErrorOf([&] { archive.ExtractFileData(name); }), "Data error");
      else
        EXPECT_EQ(archive.ExtractFileData(name), c.extracted);
    }
  }
}

TEST_F(VerifyTest, TextureChunksThatCannotHoldTheirTextureAreDamaged) {
  const std::map<std::string, Bytes> textures = {
      {"textures\\a.dds", test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 1)},
      {"textures\\b.dds", test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 2)},
      {"textures\\c.dds", test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 3)},
  };
  // Stored raw: extraction would rebuild a file from any chunk sizes.
  const std::vector<TBSFileFO4> written = test::WriteTextureArchive(ArchivePath(), textures);
  const auto chunkBytes = [](const TBSTexChunkRec& c) {
    return Cat({LE64(c.Offset), LE32(c.PackedSize), LE32(c.Size)});
  };
  // The records returned by the writer already hold the offsets and sizes, so the archive need not
  // be read back. The third texture is left alone and must be reported whole.
  for (const TBSFileFO4& record : written) {
    ASSERT_EQ(record.TexChunks.size(), 2u);  // the top mip level, then the rest
    const TBSTexChunkRec& top = record.TexChunks[0];
    const TBSTexChunkRec& rest = record.TexChunks[1];
    if (record.Name == "textures\\a.dds")  // the top chunk's size cut to 100 bytes
      Patch(chunkBytes(top), Cat({LE64(top.Offset), LE32(0), LE32(100)}));
    // The 16 bytes of the chunk are followed by its first and last mip level, two bytes each: 1,
    // 0, 10, 0 stands for levels 1 to 10. Changing the first to 2 leaves level 1 in no chunk,
    // while the chunk's size stays as it was.
    if (record.Name == "textures\\b.dds")  // the second chunk leaves out mip level 1
      Patch(Cat({chunkBytes(rest), Bytes{1, 0, 10, 0}}),
            Cat({chunkBytes(rest), Bytes{2, 0, 10, 0}}));
  }
  const auto problems = Problems();
  EXPECT_EQ(problems.at("textures\\a.dds"),
            "chunk 0 holds 100 bytes, but mip level 0 is 262144 bytes");
  EXPECT_EQ(problems.at("textures\\b.dds"),
            "chunk 1 covers mip levels 2 to 10, expected from 1 within the texture's 11");
  EXPECT_EQ(problems.at("textures\\c.dds"), "");
}

TEST_F(VerifyTest, AFileCutShortDamagesTheFilesWhoseDataIsGone) {
  test::WriteArchive(ArchivePath(), baSSE, kFiles, {.Compress = true});
  std::int64_t cut = 0;
  std::string lost;
  {
    TBSArchive archive;
    archive.LoadFromFile(ArchivePath());
    // Finds the file whose stored data ends last, so that cutting the archive there harms this
    // file and leaves the others complete.
    for (const TBSFolderTES4& folder : archive.FoldersTES4())
      for (const TBSFileTES4& file : folder.Files)
        if (file.Offset + file.RawSize() > cut) {
          cut = file.Offset + file.RawSize();
          lost = folder.Name + "\\" + file.Name;
        }
  }
  // Ten bytes go from the end of that file's data. The tables lie in front of the data in a BSA,
  // so the archive still loads.
  std::filesystem::resize_file(ArchivePath(), static_cast<std::uintmax_t>(cut - 10));
  const auto problems = Problems(true);
  // The message has the file name without its folder, so the part after the last backslash is
  // used.
  EXPECT_EQ(problems.at(lost), "Archive is damaged: data of " + lost.substr(lost.rfind('\\') + 1) +
                                   " lies past the end of the file");
  const auto whole = std::count_if(problems.begin(), problems.end(),
                                   [](const auto& entry) { return entry.second.empty(); });
  // An empty problem marks a whole file: of the five files, four must remain whole.
  EXPECT_EQ(whole, static_cast<std::ptrdiff_t>(kFiles.size()) - 1);
}

}  // namespace
}  // namespace vesk
