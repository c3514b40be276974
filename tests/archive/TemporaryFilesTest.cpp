#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "archive/ExtractToFolder.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "tests/archive/ArchiveTestSupport.h"

// The files an archive and its extraction are written through before they take their names.
namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

class TemporaryFilesTest : public test::TempDirTest {
 protected:
  std::map<std::string, Bytes> Load(const fs::path& path) {
    TBSArchive archive;
    archive.LoadFromFile(platform::FromFsPath(path));
    std::map<std::string, Bytes> files;
    for (const TExtractItem& item : ArchiveItems(archive, [](const std::string&) { return true; }))
      files[item.Name] = archive.ExtractFileData(item.Record);
    return files;
  }
};

class TRecordingReport final : public IExtractReport {
 public:
  void Failed(const std::string& message) override {
    const std::lock_guard guard(fMutex);
    Failures.push_back(message);
  }
  void Extracted(const std::string&) override {}
  std::vector<std::string> Failures;

 private:
  std::mutex fMutex;
};

// Two archives built at once under one name each get a temporary file of their own: each save
// puts that writer's files in place, whole.
TEST_F(TemporaryFilesTest, TwoWritersOfOneArchiveDoNotShareATemporaryFile) {
  const std::string path = platform::FromFsPath(Path("out.bsa"));
  const std::map<std::string, Bytes> firstFiles = {{"a\\one.nif", test::MakeBytes(5000, 1)}};
  const std::map<std::string, Bytes> secondFiles = {{"b\\two.nif", test::MakeBytes(300, 2)},
                                                    {"b\\three.nif", test::MakeBytes(7, 3)}};
  std::vector<std::string> firstNames = {"a\\one.nif"};
  std::vector<std::string> secondNames = {"b\\two.nif", "b\\three.nif"};
  TBSArchive first;
  TBSArchive second;
  first.CreateArchive(path, baSSE, firstNames);
  second.CreateArchive(path, baSSE, secondNames);
  EXPECT_EQ(test::EntryNames(Dir()).size(), 2u);
  for (const auto& [name, data] : secondFiles) second.AddFile(name, data);
  for (const auto& [name, data] : firstFiles) first.AddFile(name, data);
  first.Save();
  EXPECT_EQ(Load(Path("out.bsa")), firstFiles);
  second.Save();
  EXPECT_EQ(Load(Path("out.bsa")), secondFiles);
  EXPECT_EQ(test::EntryNames(Dir()), std::vector<std::string>{"out.bsa"});
}

#ifndef _WIN32  // creating links takes rights a Windows test cannot count on
// A link where such writers used to put the archive, "<archive>.tmp", leads to a user's file:
// the file stays as it was, and the archive is a file of its own.
TEST_F(TemporaryFilesTest, ALinkBesideTheArchiveIsNotWrittenThrough) {
  test::WriteFileBytes(Path("victim.esp"), test::ToBytes("mine"));
  fs::create_symlink(Path("victim.esp"), Path("out.bsa.tmp"));
  const std::map<std::string, Bytes> files = {{"a\\one.nif", test::MakeBytes(5000, 1)}};
  test::WriteArchive(Path("out.bsa").string(), baSSE, files);
  EXPECT_EQ(test::ReadFileBytes(Path("victim.esp")), test::ToBytes("mine"));
  EXPECT_FALSE(fs::is_symlink(Path("out.bsa")));
  EXPECT_EQ(Load(Path("out.bsa")), files);
}
#endif

// Names as long as the system allows (255 bytes) and a little shorter are packed, extracted over
// earlier files, and may name the archive itself: no temporary name passes the limit.
TEST_F(TemporaryFilesTest, NamesUpToTheSystemsLimitAreWrittenAndExtracted) {
  for (const std::size_t length : {243u, 250u, 255u})
    for (const TBSArchiveType type : {baSSE, baFO4}) {
      SCOPED_TRACE(testing::Message() << length << " bytes, type " << static_cast<int>(type));
      const std::string longName = std::string(length - 4, 'n') + ".nif";
      const std::map<std::string, Bytes> files = {
          {"meshes\\" + longName, test::MakeBytes(3000, 4)}, {"meshes\\short.nif", {1, 2, 3}}};
      const fs::path folder = Path("case" + std::to_string(length) + "-" +
                                   std::to_string(static_cast<int>(type)));
      const fs::path archivePath = folder / (std::string(length - 4, 'a') + ".bsa");
      fs::create_directories(folder / "out" / "meshes");
      test::WriteArchive(platform::FromFsPath(archivePath), type, files, {.Compress = true});
      EXPECT_EQ(Load(archivePath), files);

      test::WriteFileBytes(folder / "out" / "meshes" / longName, test::ToBytes("earlier"));
      TBSArchive archive;
      archive.LoadFromFile(platform::FromFsPath(archivePath));
      TRecordingReport report;
      const std::vector<TExtractItem> items =
          ArchiveItems(archive, [](const std::string&) { return true; });
      EXPECT_TRUE(ExtractToFolder(archive, folder / "out", items, report));
      EXPECT_EQ(report.Failures, std::vector<std::string>{});
      EXPECT_EQ(platform::ReadWholeFile(folder / "out" / "meshes" / longName),
                files.at("meshes\\" + longName));
      EXPECT_EQ(test::EntryNames(folder / "out" / "meshes"),
                (std::vector<std::string>{longName, "short.nif"}));
    }
}

}  // namespace
}  // namespace vesk
