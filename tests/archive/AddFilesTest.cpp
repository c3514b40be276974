// The ordered parallel add: the same folder gives the same archive bytes on any thread count,
// and failures and stops are reported per file in list order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive/DDS.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Files of very different sizes, with contents repeated under other names for sharing.
std::map<std::string, Bytes> GeneralFiles() {
  // A std::map keeps its names sorted, so the files come out in the same order on every run.
  std::map<std::string, Bytes> files;
  // The sizes run from an empty file to 1,200,000 bytes, so files handled at the same time can
  // finish far out of list order. The index also picks the folder: number 8 is the largest and
  // lands in set2 (8 % 3), number 4 has 33 bytes and lands in set1. The copies below rely on those
  // names, and a wrong one would silently add an empty entry.
  const std::size_t sizes[] = {0, 5, 31, 32, 33, 1000, 70'000, 300'000, 1'200'000, 4'000};
  for (std::size_t i = 0; i < std::size(sizes); ++i)
    files["meshes/set" + std::to_string(i % 3) + "/part" + std::to_string(i) + ".nif"] =
        test::MakeBytes(sizes[i], static_cast<std::uint32_t>(i), i % 4 != 3);
  files["sound/copy of big.wav"] = files["meshes/set2/part8.nif"];
  files["sound/copy of small.wav"] = files["meshes/set1/part4.nif"];
  files["textures/another copy of big.dds"] = files["meshes/set2/part8.nif"];
  return files;
}

// Textures of several shapes (one to three chunks), one of them twice.
std::map<std::string, Bytes> TextureFiles() {
  // The largest and the smallest texture return under textures/sky, so sharing is tried on both.
  std::map<std::string, Bytes> files;
  files["textures/big.dds"] = test::MakeTexture({1024, 1024, 11, "DXT1"}, 4, 1);
  files["textures/mid.dds"] = test::MakeTexture({512, 512, 10, "DXT5"}, 8, 2);
  files["textures/small.dds"] = test::MakeTexture({64, 64, 7, "DXT1"}, 4, 3);
  files["textures/flat.dds"] = test::MakeTexture({256, 256, 1, "", 32, true}, 32, 4);
  files["textures/sky/copy of big.dds"] = files["textures/big.dds"];
  files["textures/sky/copy of small.dds"] = files["textures/small.dds"];
  return files;
}

// Adds up what the different archive layouts report: the file count in the Fallout 4 header and,
// for the two older layouts, the entries whose offset is set. An entry that is listed but not yet
// added has offset 0 and is not counted.
std::size_t FilesWithData(const TBSArchive& archive) {
  std::size_t count = archive.HeaderFO4().FileCount;
  for (const TBSFileTES3& file : archive.FilesTES3()) count += file.Offset != 0;
  for (const TBSFolderTES4& folder : archive.FoldersTES4())
    for (const TBSFileTES4& file : folder.Files) count += file.Offset != 0;
  return count;
}

// One archive kind to run the tests on. The text in what ends up in the test's name, so it may
// hold only letters and digits.
struct KindCase {
  const char* what;
  TBSArchiveType type;
};

class AddFilesTest : public test::TempDirTest, public ::testing::WithParamInterface<KindCase> {
 protected:
  // Writes the files to disk and records their paths in the same sorted order. The positions the
  // tests use, such as fPaths[2], refer to that order.
  void SetUp() override {
    TempDirTest::SetUp();
    const auto files = GetParam().type == baFO4dds ? TextureFiles() : GeneralFiles();
    for (const auto& [name, data] : files) {
      test::WriteFileBytes(Root() / name, data);
      fPaths.push_back((Root() / name).string());
    }
  }
  fs::path Root() const { return Path("data"); }
  // What CreateArchive is given: the texture callback reads the listed files from disk.
  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    for (const std::string& path : fPaths)
      names.push_back(GetParam().type == baFO4dds ? path
                                                  : RelativeArchiveName(Root().string(), path));
    return names;
  }

  // Packs the folder; with threads 0, one AddFile call after another in list order.
  Bytes Pack(unsigned threads, bool compress, bool share) {
    // The thread count is part of the file name, so a second pack with the same count overwrites
    // the first. The bytes are returned to the caller, so nothing is lost.
    const std::string output = Path("out" + std::to_string(threads) + ".archive").string();
    TBSArchive archive;
    archive.SetCompress(compress);
    archive.SetShareData(share);
    archive.SetDDSInfoProc(GetDDSInfo);
    std::vector<std::string> names = ListedNames();
    archive.CreateArchive(output, GetParam().type, names);
    if (threads == 0)
      for (const std::string& path : fPaths) archive.AddFile(Root().string(), path);
    else
      archive.AddFiles(Root().string(), fPaths, threads);
    archive.Save();
    return test::ReadFileBytes(output);
  }

  // Full paths of the files on disk; the index passed to the AddFiles callback is a position in
  // this list.
  std::vector<std::string> fPaths;
};

TEST_P(AddFilesTest, SameBytesOnAnyThreadCount) {
  for (const bool compress : {false, true})
    for (const bool share : {false, true}) {
      SCOPED_TRACE(std::string("compress ") + (compress ? "on" : "off") + ", share " +
                   (share ? "on" : "off"));
      // The reference is packed anew for each pair of options, by plain AddFile calls. One thread
      // is compared with it as well, since even that goes through AddFiles.
      const Bytes sequential = Pack(0, compress, share);
      for (const unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        EXPECT_TRUE(Pack(threads, compress, share) == sequential);
      }
    }
}

TEST_P(AddFilesTest, ReportsEveryFileInListOrderAndGoesOnPastFailures) {
  const std::string output = Path("out.archive").string();
  TBSArchive archive;
  archive.SetCompress(true);
  archive.SetShareData(true);
  archive.SetDDSInfoProc(GetDDSInfo);
  std::vector<std::string> names = ListedNames();
  archive.CreateArchive(output, GetParam().type, names);
  fs::remove(fPaths[2]);  // vanishes after it was listed

  std::vector<std::size_t> order;
  std::vector<std::size_t> failed;
  // Returning false lets the run go on. The file that failed must be reported in its place too, so
  // order has to hold every index and failed only the 2.
  archive.AddFiles(Root().string(), fPaths, 2, [&](std::size_t i, std::exception_ptr error) {
    order.push_back(i);
    if (error) failed.push_back(i);
    return false;
  });
  std::vector<std::size_t> expected(fPaths.size());
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
  EXPECT_EQ(failed, std::vector<std::size_t>{2});
  // The file that was never added keeps the archive from being saved, and none is left.
  EXPECT_NE(test::ErrorOf([&] { archive.Save(); }).find("Archived file has no data: "),
            std::string::npos);
  archive.Close();
  EXPECT_FALSE(fs::exists(output));
}

TEST_P(AddFilesTest, StopsWhenAskedAndRethrowsWithoutCallback) {
  std::vector<std::string> names = ListedNames();
  TBSArchive archive;
  archive.SetCompress(true);
  archive.SetDDSInfoProc(GetDDSInfo);
  archive.CreateArchive(Path("out.archive").string(), GetParam().type, names);
  std::vector<std::size_t> order;
  archive.AddFiles(Root().string(), fPaths, 2, [&](std::size_t i, std::exception_ptr) {
    order.push_back(i);
    // True for the second file ends the run, so indices 0 and 1 are the only ones reported even
    // though two threads are at work.
    return i == 1;
  });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(FilesWithData(archive), 2u);  // files read ahead of the stop were not added
  // The same object is used for another archive below, so the unfinished one is closed first.
  archive.Close();

  archive.CreateArchive(Path("out.archive").string(), GetParam().type, names);
  // With no callback to take the error, AddFiles itself has to throw; ErrorOf then returns a text
  // that is not empty.
  fs::remove(fPaths[1]);
  EXPECT_NE(test::ErrorOf([&] { archive.AddFiles(Root().string(), fPaths, 2); }), "");
}

// Runs the three tests for each of the six kinds. The texture kind is the one for which SetUp
// writes DDS files in place of the general set.
INSTANTIATE_TEST_SUITE_P(Kinds, AddFilesTest,
                         ::testing::Values(KindCase{"Morrowind", baTES3},
                                           KindCase{"Oblivion", baTES4},
                                           KindCase{"Fallout3", baFO3}, KindCase{"SkyrimSE", baSSE},
                                           KindCase{"Fallout4", baFO4},
                                           KindCase{"Fallout4Textures", baFO4dds}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace vesk
