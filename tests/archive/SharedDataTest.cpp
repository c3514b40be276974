/*
 * Checks that an archive with sharing on stores equal contents once, by comparing the offsets and
 * sizes in its records as well as extracted bytes. The tests create an archive from a name list,
 * pass the contents to AddFile, then turn the records into maps keyed by file name, taken from the
 * writer itself or from a reader that loaded the saved file. Plain files are compared whole,
 * textures chunk by chunk. The last two tests call AddFile from threads through the archive's Sync
 * lock, first for racing adds, then for the lock's release after an error.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

using test::Bytes;
using test::ErrorOf;

// Where a file's contents lie, as its record says.
struct Placement {
  std::int64_t Offset = 0;
  // Stays 0 for files taken from FoldersTES4, so equality there rests on offset and size.
  std::uint32_t PackedSize = 0;
  std::uint32_t Size = 0;
  bool operator==(const Placement&) const = default;
};

// Keys are full paths, with folder and file joined by a backslash for the folder-based kinds, so a
// test can look up either family by the name it gave to AddFile.
std::map<std::string, Placement> Placements(const TBSArchive& archive) {
  std::map<std::string, Placement> result;
  for (const TBSFolderTES4& folder : archive.FoldersTES4())
    for (const TBSFileTES4& file : folder.Files)
      result[folder.Name + "\\" + file.Name] = {file.Offset, 0, file.Size};
  for (const TBSFileFO4& file : archive.FilesFO4())
    result[file.Name] = {file.Offset, file.PackedSize, file.Size};
  return result;
}

// Keeps a texture's chunks in table order, so index 0 is the chunk holding mip 0, and two vectors
// are equal only if their lengths and all their placements match.
std::map<std::string, std::vector<Placement>> ChunkPlacements(const TBSArchive& archive) {
  std::map<std::string, std::vector<Placement>> result;
  for (const TBSFileFO4& file : archive.FilesFO4())
    for (const TBSTexChunkRec& chunk : file.TexChunks)
      result[file.Name].push_back({chunk.Offset, chunk.PackedSize, chunk.Size});
  return result;
}

class SharedDataTest : public test::TempDirTest {
 protected:
  std::string ArchivePath() const { return Path("out.bsa").string(); }

  // Creates an archive of the kind for `names` (textures need their DDS files).
  void Create(TBSArchive& archive, TBSArchiveType type, std::vector<std::string> names,
              bool compress, const std::map<std::string, Bytes>& textures = {}) {
    // The names arrive by value because CreateArchive can reorder the vector it is given, and
    // callers here pass const lists.
    archive.SetCompress(compress);
    archive.SetShareData(true);
    // Texture details come from the map, so the DDS files need not exist on disk.
    if (type == baFO4dds) archive.SetDDSInfoProc(test::InfoFromMemory(textures));
    archive.CreateArchive(ArchivePath(), type, names);
  }
};

struct KindCase {
  const char* what;
  TBSArchiveType type;
  bool compress;
  // Also decides the extension: "textures" gives .dds names, which the embedded-path case depends
  // on, and the others give .nif.
  const char* folder;
};
const KindCase kKinds[] = {
    {"Oblivion compressed", baTES4, true, "meshes"},
    {"Fallout 3 with embedded paths", baFO3, false, "textures"},
    {"Skyrim SE compressed", baSSE, true, "meshes"},
    {"general BA2 compressed", baFO4, true, "meshes"},
    {"general BA2 raw", baFO4, false, "meshes"},
};

TEST_F(SharedDataTest, IdenticalContentsAreStoredOnceWithTheSamePlacement) {
  for (const KindCase& kind : kKinds) {
    for (bool share : {true, false}) {
      SCOPED_TRACE(std::string(kind.what) + (share ? " sharing" : " not sharing"));
      const std::string folder = kind.folder;
      const std::string ext =
          folder == "textures" ? ".dds" : ".nif";  // only textures embed their path
      const std::string first = folder + "\\a" + ext, copy = folder + "\\b" + ext,
                        other = folder + "\\c" + ext;
      const Bytes content = test::MakeBytes(5000, 1);
      // Same length but different bytes, so sharing decided by size alone would fail the test.
      const Bytes sameLength = test::MakeBytes(5000, 2);
      TBSArchive archive;
      archive.SetCompress(kind.compress);
      archive.SetShareData(share);
      std::vector<std::string> names = {first, copy, other};
      archive.CreateArchive(ArchivePath(), kind.type, names);
      archive.AddFile(first, content);
      archive.AddFile(copy, content);
      archive.AddFile(other, sameLength);
      // Read before Save: the records already hold their placements once AddFile has returned.
      auto placements = Placements(archive);
      EXPECT_EQ(placements[first] == placements[copy], share);
      EXPECT_NE(placements[first].Offset, placements[other].Offset);
      // Three files with two distinct contents give a count of 2; with sharing off the count stays
      // 0.
      EXPECT_EQ(archive.SharedDataCount(), share ? 2u : 0u);
      archive.Save();

      TBSArchive reader;
      reader.LoadFromFile(ArchivePath());
      EXPECT_EQ(reader.ExtractFileData(std::string_view(copy)), content);
      if (kind.type == baFO3) {  // the shared block carries the path of the file that stored it
        const Bytes file = test::ReadFileBytes(ArchivePath());
        const auto at = static_cast<std::size_t>(placements[copy].Offset);
        // The block opens with a length byte followed by the path. For textures\a.dds that byte is
        // 14, so the path runs from at + 1 up to, but not including, at + 15.
        const std::string embedded(file.begin() + at + 1, file.begin() + at + 1 + file[at]);
        EXPECT_EQ(embedded, share ? first : copy);
      }
    }
  }
}

TEST_F(SharedDataTest, TexturesShareChunksNotWholeFiles) {
  const test::DDSFields fields{
      .Width = 1024, .Height = 1024, .Mips = 11};  // chunks: mip 0, mip 1, mips 2-10
  const Bytes a = test::MakeTexture(fields, 4, 1);
  ASSERT_GT(a.size(), 200u);
  Bytes changedBelowTop = a;
  // The last byte belongs to the smallest mip, so only the third chunk changes and the length
  // stays the same.
  changedBelowTop.back() ^= 1;
  Bytes changedAtTop = a;
  // Byte 200 lies past the header and near the start of mip 0, so only the first chunk changes.
  changedAtTop[200] ^= 1;
  const std::map<std::string, Bytes> textures = {{"textures\\a.dds", a},
                                                 {"textures\\b.dds", a},
                                                 {"textures\\c.dds", changedBelowTop},
                                                 {"textures\\d.dds", changedAtTop}};
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "raw");
    test::WriteTextureArchive(ArchivePath(), textures, {.Compress = compress, .ShareData = true});
    TBSArchive reader;
    reader.LoadFromFile(ArchivePath());
    auto chunks = ChunkPlacements(reader);
    // The reference survives the later lookups by operator[], since std::map does not move its
    // elements when it inserts. The size check comes first because the lines below index into the
    // vector.
    const auto& first = chunks["textures\\a.dds"];
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(chunks["textures\\b.dds"], first);
    EXPECT_EQ(chunks["textures\\c.dds"][0], first[0]);
    EXPECT_EQ(chunks["textures\\c.dds"][1], first[1]);
    EXPECT_NE(chunks["textures\\c.dds"][2].Offset, first[2].Offset);
    EXPECT_NE(chunks["textures\\d.dds"][0].Offset, first[0].Offset);
    EXPECT_EQ(chunks["textures\\d.dds"][1], first[1]);
    for (const auto& [name, dds] : textures) {
      const Bytes extracted = reader.ExtractFileData(std::string_view(name));
      // Leaves out the first 128 bytes, the DDS header, and compares the rest. This form of
      // std::equal also fails when the two lengths differ.
      EXPECT_TRUE(
          std::equal(extracted.begin() + 128, extracted.end(), dds.begin() + 128, dds.end()))
          << name;
    }
  }
}

TEST_F(SharedDataTest, TwoThreadsAddingTheSameContentStoreOneCopy) {
  const Bytes content = test::MakeBytes(100, 3);
  const Bytes texture = test::MakeTexture({.Width = 512, .Height = 512, .Mips = 2}, 4);
  for (TBSArchiveType type : {baTES4, baFO4, baFO4dds}) {
    SCOPED_TRACE(static_cast<int>(type));
    const Bytes& data = type == baFO4dds ? texture : content;
    // Repeated because a single run may not bring the two adds close enough together to collide.
    for (int round = 0; round < 20; ++round) {
      TBSArchive archive;
      const std::vector<std::string> names = {"data\\one.dds", "data\\two.dds"};
      Create(archive, type, names, true, {{names[0], data}, {names[1], data}});
      // Set before the threads start, so both of them use the same lock.
      archive.Sync = std::make_shared<TMutexSync>();
      // A spinning start gate: std::latch waits through libstdc++'s waiter pool, which loses
      // wake-ups on MinGW and hung this test under Wine.
      std::atomic<int> arrived = 0;
      auto add = [&](const std::string& name) {
        ++arrived;
        while (arrived.load() < 2) std::this_thread::yield();
        archive.AddFile(name, data);
      };
      std::thread one(add, names[0]), two(add, names[1]);
      one.join();
      two.join();
      if (type == baFO4dds) {
        auto chunks = ChunkPlacements(archive);
        EXPECT_EQ(chunks[names[0]], chunks[names[1]]);
      } else {
        auto placements = Placements(archive);
        EXPECT_EQ(placements[names[0]], placements[names[1]]);
      }
    }
  }
}

// A lock that refuses to wait forever, so a lock left held fails the test instead of hanging it.
class GuardedSync final : public IReadWriteSync {
 public:
  void BeginWrite() override {
    // A thread that already owns a std::timed_mutex must not call try_lock_for on it, so a test
    // has to probe for a held lock from a different thread.
    if (!fMutex.try_lock_for(std::chrono::seconds(30)))
      throw std::runtime_error("the lock was never released");
  }
  void EndWrite() override { fMutex.unlock(); }

 private:
  std::timed_mutex fMutex;
};

TEST_F(SharedDataTest, AFailedAddFileReleasesTheLock) {
  const Bytes texture = test::MakeTexture({.Width = 64, .Height = 64}, 4);
  struct Case {
    TBSArchiveType type;
    std::string failing, message;
  };
  // Each kind fails at a different point: the table lookup, the split into folder and file, and
  // the texture format. For the last, Create is given a valid texture for bad.dds, so the DXT2
  // data is first met inside AddFile.
  const Case cases[] = {
      {baTES4, "meshes\\missing.nif", "File not found in files table: meshes\\missing.nif"},
      {baFO4, "missing.nif", "File is missing the folder part: missing.nif"},
      {baFO4dds, "textures\\bad.dds",
       "textures\\bad.dds: four-character code \"DXT2\" has no texture-archive format; save it as "
       "block-compressed BC1-BC5 or BC7, or as 8- or 32-bit uncompressed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TBSArchive archive;
    const std::vector<std::string> names = {"textures\\good.dds", "textures\\bad.dds"};
    Create(archive, c.type, names, true, {{names[0], texture}, {names[1], texture}});
    archive.Sync = std::make_shared<GuardedSync>();
    std::string failure;
    std::thread first([&] {
      // ErrorOf runs inside the thread because an exception leaving a thread function would end
      // the process.
      failure = ErrorOf([&] { archive.AddFile(c.failing, test::MakeDDS({.FourCC = "DXT2"}, 10)); });
    });
    first.join();
    EXPECT_EQ(failure, c.message);
    // Differs from the empty text that means success, so the check also shows that the second
    // thread ran.
    std::string next = "not run";
    std::thread second([&] { next = ErrorOf([&] { archive.AddFile(names[0], texture); }); });
    second.join();
    EXPECT_EQ(next, "");
  }
}

}  // namespace
}  // namespace vesk
