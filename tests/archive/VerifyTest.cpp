#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "archive/VerifyArchive.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

using test::Bytes;
using test::Cat;
using test::LE32;

Bytes LE64(std::uint64_t v) {
  return Cat({LE32(static_cast<std::uint32_t>(v)), LE32(static_cast<std::uint32_t>(v >> 32))});
}

class VerifyTest : public test::TempDirTest {
 protected:
  std::string ArchivePath() const { return Path("a.arc").string(); }

  // Every file's problem by name, "" for a whole one.
  std::map<std::string, std::string> Problems(bool parallel = false) {
    TBSArchive archive;
    archive.LoadFromFile(ArchivePath());
    if (parallel) archive.Sync = std::make_shared<TMutexSync>();
    std::mutex mutex;
    std::map<std::string, std::string> problems;
    VerifyFiles(archive, [&](const std::string& name, const std::string& problem) {
      const std::lock_guard guard(mutex);
      EXPECT_TRUE(problems.emplace(name, problem).second) << name << " reported twice";
    });
    return problems;
  }

  // Replaces the one place in the archive that holds `before` by `after`.
  void Patch(const Bytes& before, const Bytes& after) {
    Bytes bytes = test::ReadFileBytes(ArchivePath());
    const auto at = std::search(bytes.begin(), bytes.end(), before.begin(), before.end());
    ASSERT_NE(at, bytes.end()) << "pattern not found";
    ASSERT_EQ(std::search(at + 1, bytes.end(), before.begin(), before.end()), bytes.end())
        << "pattern found twice";
    std::copy(after.begin(), after.end(), at);
    test::WriteFileBytes(ArchivePath(), bytes);
  }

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

const std::map<std::string, Bytes> kFiles = {
    {"meshes\\empty.nif", {}},
    {"meshes\\small.nif", test::MakeBytes(31, 1)},
    {"meshes\\text.nif", test::MakeBytes(70'000, 2)},
    {"sound\\noise.wav", test::MakeBytes(20'000, 3, false)},
    {"scripts\\deep\\er\\x.pex", test::MakeBytes(5'000, 4)},
};

TEST_F(VerifyTest, EveryKindTheEngineWritesIsWhole) {
  for (TBSArchiveType type : {baTES3, baTES4, baFO3, baSSE, baFO4})
    for (bool compress : {false, true}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(type) << " compress " << compress);
      std::filesystem::remove(ArchivePath());
      test::WriteArchive(ArchivePath(), type, kFiles, {.Compress = compress, .ShareData = true});
      for (bool parallel : {false, true}) {
        const auto problems = Problems(parallel);
        EXPECT_EQ(problems.size(), kFiles.size());
        for (const auto& [name, problem] : problems) EXPECT_EQ(problem, "") << name;
      }
    }
  const std::map<std::string, Bytes> textures = {
      {"textures\\big.dds", test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 1)},
      {"textures\\small.dds",
       test::MakeTexture({.Width = 64, .Height = 32, .Mips = 7, .FourCC = "DXT5"}, 8, 2)},
      {"textures\\cube.dds", test::MakeDDS({.Width = 16, .Height = 16, .Cube = true}, 6 * 128, 3)},
  };
  for (bool compress : {false, true}) {
    std::filesystem::remove(ArchivePath());
    test::WriteTextureArchive(ArchivePath(), textures, {.Compress = compress});
    const auto problems = Problems(true);
    EXPECT_EQ(problems.size(), textures.size());
    for (const auto& [name, problem] : problems) EXPECT_EQ(problem, "") << name;
  }
}

TEST_F(VerifyTest, AFlippedByteInsideLZ4DataFailsTheFrameChecksum) {
  test::WriteArchive(ArchivePath(), baSSE, kFiles, {.Compress = true});
  std::int64_t middle = 0;
  {
    TBSArchive archive;
    const TBSFileTES4& noise = RecordTES4(archive, "sound\\noise.wav");
    middle = noise.Offset + noise.RawSize() / 2;
  }
  Bytes bytes = test::ReadFileBytes(ArchivePath());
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
  Patch(Cat({LE32(size), position}), Cat({LE32(4 + (size - 4) / 2), position}));

  const auto problems = Problems();
  const std::string& problem = problems.at("meshes\\text.nif");
  EXPECT_TRUE(problem.starts_with("zlib stream ends after ")) << problem;
  EXPECT_TRUE(problem.ends_with(" of 70000 bytes")) << problem;
  EXPECT_EQ(problems.at("scripts\\deep\\er\\x.pex"), "");
  TBSArchive archive;
  archive.LoadFromFile(ArchivePath());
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
  ASSERT_NE(record.PackedSize, 0u);
  Patch(Cat({LE64(record.Offset), LE32(record.PackedSize), LE32(5'000)}),
        Cat({LE64(record.Offset), LE32(record.PackedSize), LE32(5'010)}));
  EXPECT_EQ(Problems(true).at("scripts\\deep\\er\\x.pex"),
            "zlib stream ends after 5000 of 5010 bytes");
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
  for (const TBSFileFO4& record : written) {
    ASSERT_EQ(record.TexChunks.size(), 2u);  // the top mip level, then the rest
    const TBSTexChunkRec& top = record.TexChunks[0];
    const TBSTexChunkRec& rest = record.TexChunks[1];
    if (record.Name == "textures\\a.dds")  // the top chunk's size cut to 100 bytes
      Patch(chunkBytes(top), Cat({LE64(top.Offset), LE32(0), LE32(100)}));
    if (record.Name == "textures\\b.dds")  // the second chunk leaves out mip level 1
      Patch(Cat({chunkBytes(rest), Bytes{1, 0, 10, 0}}),
            Cat({chunkBytes(rest), Bytes{2, 0, 10, 0}}));
  }
  const auto problems = Problems();
  const std::size_t left = 100 + test::MipChainSize(1024, 512, 11, 4) - 262'144;
  EXPECT_EQ(problems.at("textures\\a.dds"),
            "chunks hold " + std::to_string(left) + " bytes, the top mip level alone needs 262144");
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
    for (const TBSFolderTES4& folder : archive.FoldersTES4())
      for (const TBSFileTES4& file : folder.Files)
        if (file.Offset + file.RawSize() > cut) {
          cut = file.Offset + file.RawSize();
          lost = folder.Name + "\\" + file.Name;
        }
  }
  std::filesystem::resize_file(ArchivePath(), static_cast<std::uintmax_t>(cut - 10));
  const auto problems = Problems(true);
  EXPECT_EQ(problems.at(lost), "Archive is damaged: data of " + lost.substr(lost.rfind('\\') + 1) +
                                   " lies past the end of the file");
  const auto whole = std::count_if(problems.begin(), problems.end(),
                                   [](const auto& entry) { return entry.second.empty(); });
  EXPECT_EQ(whole, static_cast<std::ptrdiff_t>(kFiles.size()) - 1);
}

}  // namespace
}  // namespace vesk
