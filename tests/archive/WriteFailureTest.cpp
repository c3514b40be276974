// A failed write of the archive (a full disk, a quota, an I/O error) loses the archive as a whole:
// nothing more is added, it is never saved, the temporary file goes and an earlier archive of
// the same name stays. Archives that can never fit are refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/archive/ArchiveTestSupport.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct WriteFailureCase {
  const char* what;
  TBSArchiveType type;
  bool compress;
  unsigned threads;
};

class WriteFailureTest : public test::TempDirTest,
                         public ::testing::WithParamInterface<WriteFailureCase> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
#ifdef _WIN32
    GTEST_SKIP() << test::FileSizeLimit::kUnsupported;
#endif
    // Random bytes: compression cannot make the second file fit under the limit either. The
    // second file is larger than a copy chunk, so uncompressed it is copied from disk.
    const std::size_t sizes[] = {200'000, 3'000'000, 1'000, 2'000};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
      const fs::path path = Root() / "meshes" / ("f" + std::to_string(i) + ".nif");
      test::WriteFileBytes(path, test::MakeBytes(sizes[i], static_cast<std::uint32_t>(i), false));
      fPaths.push_back(path.string());
      fNames.push_back(RelativeArchiveName(Root().string(), path.string()));
    }
    test::WriteFileBytes(Output(), fEarlier);
  }
  fs::path Root() const { return Path("data"); }
  fs::path Output() const { return Path("out.archive"); }
  std::string Expected() const {
    return "Cannot write file \"" + Output().string() + "\". File too large";
  }
  void Create(TBSArchive& archive) {
    archive.SetCompress(GetParam().compress);
    archive.CreateArchive(Output().string(), GetParam().type, fNames);
  }

  std::vector<std::string> fPaths;
  std::vector<std::string> fNames;
  const Bytes fEarlier = test::ToBytes("an archive from an earlier run");
};

TEST_P(WriteFailureTest, EndsTheArchiveAndKeepsTheEarlierOne) {
  TBSArchive archive;
  Create(archive);
  std::vector<std::string> reports;  // per file: "" when added, else the message
  {
    const test::FileSizeLimit limit(1'000'000);
    archive.AddFiles(Root().string(), fPaths, GetParam().threads,
                     [&](std::size_t, std::exception_ptr error) {
                       reports.push_back(test::ErrorOf([&] {
                         if (error) std::rethrow_exception(error);
                       }));
                       return false;  // go on: the engine stops by itself
                     });
    // The first file fits; the second does not, and nothing is tried after it.
    EXPECT_EQ(reports, (std::vector<std::string>{"", Expected()}));
    EXPECT_EQ(test::ErrorOf([&] { archive.AddFile(Root().string(), fPaths[2]); }), Expected());
    EXPECT_EQ(test::ErrorOf([&] { archive.Save(); }), Expected());
  }
  archive.Close();
  EXPECT_EQ(test::TemporaryFilesFor(Output()), std::vector<fs::path>{});
  EXPECT_EQ(test::ReadFileBytes(Output()), fEarlier);
}

TEST_P(WriteFailureTest, WithoutCallbackTheFailureIsThrown) {
  TBSArchive archive;
  Create(archive);
  const test::FileSizeLimit limit(1'000'000);
  try {
    archive.AddFiles(Root().string(), fPaths, GetParam().threads);
    ADD_FAILURE() << "no failure";
  } catch (const EArchiveWriteError& e) {
    EXPECT_EQ(std::string(e.what()), Expected());
  }
}

// The tables written by Save can fail too.
TEST_P(WriteFailureTest, SaveFailsWhenTheTablesCannotBeWritten) {
  TBSArchive archive;
  Create(archive);
  archive.AddFiles(Root().string(), fPaths, GetParam().threads);
  {
    const test::FileSizeLimit limit(
        static_cast<std::uint64_t>(fs::file_size(test::TemporaryFileFor(Output()))));
    EXPECT_EQ(test::ErrorOf([&] { archive.Save(); }), Expected());
  }
  archive.Close();
  EXPECT_EQ(test::TemporaryFilesFor(Output()), std::vector<fs::path>{});
  EXPECT_EQ(test::ReadFileBytes(Output()), fEarlier);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriteFailureTest,
                         ::testing::Values(WriteFailureCase{"Morrowind", baTES3, false, 1},
                                           WriteFailureCase{"Fallout3", baFO3, false, 2},
                                           WriteFailureCase{"Fallout3Compressed", baFO3, true, 1},
                                           WriteFailureCase{"SkyrimSECompressed", baSSE, true, 2},
                                           WriteFailureCase{"Fallout4", baFO4, false, 2},
                                           WriteFailureCase{"Fallout4Compressed", baFO4, true, 1}),
                         [](const auto& info) { return std::string(info.param.what); });

class CannotFitTest : public test::TempDirTest {};

// Sparse files: 4.5 GB that take no room on disk.
TEST_F(CannotFitTest, RefusedBeforeAnyDataIsWritten) {
  std::vector<std::string> paths;
  std::vector<std::string> names;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    const fs::path path = Path("data/meshes") / (std::string(name) + ".nif");
    test::WriteFileBytes(path, {});
    fs::resize_file(path, 900'000'000);
    paths.push_back(path.string());
    names.push_back(RelativeArchiveName(Path("data").string(), path.string()));
  }
  for (const TBSArchiveType type : {baTES3, baFO3}) {
    TBSArchive archive;
    archive.CreateArchive(Path("out.bsa").string(), type, names);
    EXPECT_EQ(test::ErrorOf([&] { archive.AddFiles(Path("data").string(), paths, 2); }),
              "Archive data would pass 4 GiB with file: meshes\\e.nif");
    // At most the zeros that stand for the tables: no file's data.
    EXPECT_LE(static_cast<std::int64_t>(fs::file_size(test::TemporaryFileFor(Path("out.bsa")))),
              archive.DataOffset());
  }
}

}  // namespace
}  // namespace vesk
