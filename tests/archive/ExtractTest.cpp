/*
 * Runs TBSArchive on small archives that the tests write to a temporary folder, and compares what
 * comes out with the bytes that went in. The map fFiles is both what the writer packs and what the
 * checks expect, so adding a file to it changes both sides at once. Data leaves the archive by
 * name or by TFileRecord, into memory, a stream, a path or an open handle, and failures are
 * compared by the message ErrorOf returns. Sync decides how IterateFiles runs: unset, the callback
 * follows table order; set, calls may overlap, so state shared by callbacks needs a lock or an
 * atomic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>

#include "tests/archive/ArchiveTestSupport.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ErrorOf;

class ExtractTest : public test::TempDirTest {
 protected:
  // Eight files in three folders; compressed so that parallel extraction decompresses.
  void SetUp() override {
    TempDirTest::SetUp();
    // File i goes to folder i % 3 and holds 1000 + 100 * i bytes: file4.txt lands in folder1 with
    // 1400 bytes. No two files have the same size, so returning the wrong one cannot pass a
    // comparison.
    for (int i = 0; i < 8; ++i)
      fFiles["folder" + std::to_string(i % 3) + "\\file" + std::to_string(i) + ".txt"] =
          test::MakeBytes(1000 + 100 * i, i);
  }
  // Each call overwrites the same in.bsa, so no archive object may still have it open. The loop
  // that calls this destroys its TBSArchive at the end of each pass.
  std::string Write(TBSArchiveType type) {
    const std::string path = Path("in.bsa").string();
    test::WriteArchive(path, type, fFiles, {.Compress = true});
    return path;
  }
  // Sorted by name, so begin() is folder0\file0.txt with its 1000 bytes.
  std::map<std::string, Bytes> fFiles;
};

TEST_F(ExtractTest, ExtractFileWritesTheContentsOrLeavesAnEmptyFile) {
  TBSArchive archive;
  archive.LoadFromFile(Write(baSSE));
  const auto& [name, data] = *fFiles.begin();
  archive.ExtractFile(name, Path("out.txt").string());
  EXPECT_EQ(test::ReadFileBytes(Path("out.txt")), data);

  // The target exists beforehand with contents of its own, so a size of 0 afterwards shows that
  // the failed call emptied it instead of leaving it alone.
  test::WriteFileBytes(Path("missing.txt"), test::ToBytes("old contents"));
  EXPECT_EQ(
      ErrorOf([&] { archive.ExtractFile("folder0\\missing.txt", Path("missing.txt").string()); }),
      "File not found in archive");
  ASSERT_TRUE(std::filesystem::exists(Path("missing.txt")));
  EXPECT_EQ(std::filesystem::file_size(Path("missing.txt")), 0u);

  // Text already in the stream must survive: the file's bytes are appended after "head".
  std::ostringstream stream;
  stream << "head";
  archive.ExtractFileToStream(name, stream);
  EXPECT_EQ(stream.str(), "head" + std::string(data.begin(), data.end()));
  EXPECT_EQ(ErrorOf([&] { archive.ExtractFileToStream("folder0\\nope.txt", stream); }),
            "File not found in archive");
  // A name without a folder is an error in this archive, not simply a file that does not exist.
  EXPECT_EQ(ErrorOf([&] { archive.FileExists("nofolder.txt"); }),
            "File is missing the folder part: nofolder.txt");
  // An empty record yields no bytes and no error here, but only because an archive is loaded;
  // without one the same call throws.
  EXPECT_TRUE(archive.ExtractFileData(TFileRecord{}).empty());
}

TEST_F(ExtractTest, AStreamThatCannotTakeTheBytesIsAWriteError) {
  // A stream whose every write fails, as a full disk or a closed pipe does.
  struct TRefusingBuffer : std::streambuf {
    // The base streambuf has no put area, so the first byte written already arrives here.
    // Returning eof makes the ostream set its bad state without throwing, so the extraction has to
    // notice that state itself.
    int_type overflow(int_type) override { return traits_type::eof(); }
  };
  TBSArchive archive;
  archive.LoadFromFile(Write(baSSE));
  TRefusingBuffer refusing;
  std::ostream stream(&refusing);
  EXPECT_EQ(ErrorOf([&] { archive.ExtractFileToStream(fFiles.begin()->first, stream); }),
            "Stream write error");
}

// Files stored as they are are copied from the archive in chunks, the others decoded: either way
// the bytes are those ExtractFileData gives, and a target that cannot take them says why.
TEST_F(ExtractTest, ExtractFileToCopiesOrDecodesIntoAFile) {
  // The fixture is built anew for each test, so this ninth file stays within this one. It must be
  // added before the loop because each pass packs the whole map.
  fFiles["folder0\\large.bin"] = test::MakeBytes(3'000'000, 9, false);
  for (const TBSArchiveType type : {baTES3, baFO3, baSSE, baFO4})
    for (const bool compress : {false, true}) {
      if (type == baTES3 && compress) continue;  // Morrowind stores everything as it is
      SCOPED_TRACE(std::to_string(static_cast<int>(type)) + (compress ? " compressed" : ""));
      const std::string path = Path("kind.archive").string();
      test::WriteArchive(path, type, fFiles, {.Compress = compress});
      TBSArchive archive;
      archive.LoadFromFile(path);
      // The records are used after the iteration has ended. They stand for entries in the
      // archive's tables, so the archive must stay loaded as long as they are in use.
      std::map<std::string, TFileRecord> records;
      archive.IterateFiles([&](TBSArchive&, const std::string& name, TFileRecord record, auto) {
        records[name] = record;
        return false;
      });
      ASSERT_EQ(records.size(), fFiles.size());
      // One buffer serves all records of an archive, so what a long file leaves in it must not
      // show up in a shorter one.
      TExtractBuffer buffer;
      for (const auto& [name, record] : records) {
        const fs::path target = Path("out.bin");
        {
          // The inner scope closes the handle before the file is read back, and fmCreate has to
          // replace what the previous record left in out.bin.
          platform::TFileHandle out(target, platform::TFileMode::fmCreate);
          ASSERT_TRUE(archive.ExtractFileTo(record, out, buffer));
        }
        EXPECT_EQ(test::ReadFileBytes(target), fFiles.at(name)) << name;
      }
#ifndef _WIN32  // no file size limit to stand in for a full disk there
      platform::TFileHandle out(Path("limited.bin"), platform::TFileMode::fmCreate);
      // The limit must end with this pass, since the next one writes an archive that contains
      // large.bin again.
      const test::FileSizeLimit limit(1'000'000);
      // Of 3,000,000 bytes only 1,000,000 fit. The failure is reported by the return value, and
      // the reason stays with the handle, not in an exception.
      EXPECT_FALSE(archive.ExtractFileTo(records.at("folder0\\large.bin"), out, buffer));
      EXPECT_EQ(out.ErrorText(), "File too large");
#endif
    }
}

// A zlib stream that ends before the announced size leaves zeros, whatever the reused buffer held.
TEST_F(ExtractTest, AStreamEndingEarlyLeavesZerosInAReusedBuffer) {
  const std::string path = Write(baFO3);
  std::int64_t offset = 0;
  {
    // This archive is closed by its scope before the file is rewritten. Only the offset is carried
    // out, as references into its tables would not outlive it.
    TBSArchive archive;
    archive.LoadFromFile(path);
    offset = archive.FoldersTES4()[0].Files[0].Offset;
  }
  Bytes file = test::ReadFileBytes(path);
  // The compressed data starts with its unpacked size in four little-endian bytes. Raising only
  // that number, say from 1000 to 1008, leaves the zlib stream as it was, so decoding ends 8 bytes
  // short of the announced size.
  const std::uint32_t announced = test::ReadU32(file, static_cast<std::size_t>(offset)) + 8;
  const Bytes field = test::LE32(announced);
  std::copy(field.begin(), field.end(), file.begin() + offset);
  test::WriteFileBytes(path, file);

  TBSArchive archive;
  archive.LoadFromFile(path);
  const TBSFileTES4& record = archive.FoldersTES4()[0].Files[0];
  TExtractBuffer buffer;
  // The buffer is filled with a value other than zero first; otherwise a tail that was never
  // cleared could pass as zeros.
  std::ranges::fill(buffer.Output(announced), std::uint8_t{0xEE});
  const auto extracted = archive.ExtractFileData(&record, buffer);
  Bytes expected = archive.ExtractFileData(&record);
  ASSERT_EQ(expected.size(), announced);
  EXPECT_EQ(Bytes(expected.end() - 8, expected.end()), Bytes(8, 0));
  EXPECT_EQ(Bytes(extracted.begin(), extracted.end()), expected);
}

TEST_F(ExtractTest, NothingIsExtractedFromAnArchiveThatIsNotLoaded) {
  TBSArchive archive;
  EXPECT_FALSE(archive.FileExists("folder0\\file0.txt"));
  EXPECT_EQ(ErrorOf([&] { archive.ExtractFileData("folder0\\file0.txt"); }),
            "Archive is not loaded");
  EXPECT_EQ(ErrorOf([&] { archive.ExtractFileData(TFileRecord{}); }), "Archive is not loaded");
  EXPECT_EQ(ErrorOf([&] { archive.ExtractFile("folder0\\file0.txt", Path("x").string()); }),
            "Archive is not loaded");
  // The check for a loaded archive comes before the target is created, unlike the failed lookup of
  // a missing name, which leaves an empty file.
  EXPECT_FALSE(std::filesystem::exists(Path("x")));
  int calls = 0;
  // The comma expression counts the call and then returns false, which means carry on.
  archive.IterateFiles([&](auto&&...) { return ++calls, false; });
  EXPECT_EQ(calls, 0);

  // Nor from one being written, and a record of another archive kind is refused.
  const TBSFileTES3 foreign{};
  archive.LoadFromFile(Write(baFO3));
  EXPECT_EQ(ErrorOf([&] { archive.ExtractFileData(TFileRecord(&foreign)); }),
            "File record does not belong to this archive");
  std::vector<std::string> names = {"a\\b.txt"};
  // The same object had an archive loaded a moment ago; starting a new one ends that, and reading
  // by name is refused even for a name on the new list.
  archive.CreateArchive(Path("new.bsa").string(), baFO3, names);
  EXPECT_EQ(ErrorOf([&] { archive.ExtractFileData("a\\b.txt"); }), "Archive is not loaded");
}

TEST_F(ExtractTest, SequentialIterationVisitsTableOrderAndStopsOnTheThirdFile) {
  TBSArchive archive;
  archive.LoadFromFile(Write(baFO3));
  // The expected order is read from the tables themselves, because it need not be the alphabetical
  // order of fFiles.
  std::vector<std::string> expectedOrder;
  for (const auto& folder : archive.FoldersTES4())
    for (const auto& file : folder.Files) expectedOrder.push_back(folder.Name + "\\" + file.Name);

  std::vector<std::string> seen;
  archive.IterateFiles(
      [&](TBSArchive& a, const std::string& name, TFileRecord record, const TBSFolderTES4* folder) {
        seen.push_back(name);
        EXPECT_EQ(&a, &archive);
        EXPECT_NE(folder, nullptr);
        EXPECT_EQ(a.ExtractFileData(record), fFiles.at(name));
        // Returning true stops the iteration after the current file, so the third file is still
        // among those seen.
        return seen.size() == 3;
      });
  EXPECT_EQ(seen, std::vector<std::string>(expectedOrder.begin(), expectedOrder.begin() + 3));
  archive.IterateFiles(nullptr);  // does nothing
}

TEST_F(ExtractTest, ParallelIterationVisitsEachFileOnceAndExtractsConcurrently) {
  for (TBSArchiveType type : {baTES3, baTES4, baSSE}) {
    SCOPED_TRACE(int(type));
    TBSArchive archive;
    archive.LoadFromFile(Write(type));
    archive.Sync = std::make_shared<TMutexSync>();
    std::mutex mutex;
    // A multiset keeps duplicates, so a file visited twice makes the comparison fail where a set
    // would hide it.
    std::multiset<std::string> seen;
    archive.IterateFiles([&](TBSArchive& a, const std::string& name, TFileRecord record,
                             const TBSFolderTES4* folder) {
      EXPECT_EQ(folder != nullptr, type != baTES3);
      // Extraction happens before the lock is taken, so several threads can decompress at once;
      // the lock covers the shared set.
      const Bytes data = a.ExtractFileData(record);
      std::lock_guard guard(mutex);
      EXPECT_EQ(data, fFiles.at(name)) << name;
      seen.insert(name);
      return false;
    });
    std::multiset<std::string> expected;
    for (const auto& [name, data] : fFiles) expected.insert(name);
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(ExtractTest, ParallelIterationStopsAndPassesExceptionsOn) {
  std::map<std::string, Bytes> many;
  // TES3 archives take names without a folder, and empty contents keep 500 files cheap.
  for (int i = 0; i < 500; ++i) many["f" + std::to_string(i)] = {};
  test::WriteArchive(Path("many.bsa").string(), baTES3, many);
  TBSArchive archive;
  archive.LoadFromFile(Path("many.bsa").string());
  archive.Sync = std::make_shared<TMutexSync>();
  std::atomic<int> calls{0};
  archive.IterateFiles([&](auto&&...) { return ++calls > 0; });
  EXPECT_GE(calls.load(), 1);
  EXPECT_LT(calls.load(),
            500);  // every call asks to stop: at most the calls already running finish

  archive.LoadFromFile(Write(baSSE));
  archive.Sync = std::make_shared<TMutexSync>();
  EXPECT_EQ(ErrorOf([&] {
              // The exception may be thrown on a worker thread, where it would end the program if
              // it escaped. It has to be carried to the caller of IterateFiles with its message
              // intact.
              archive.IterateFiles([&](TBSArchive&, const std::string& name, auto...) -> bool {
                if (name == "folder1\\file4.txt")
                  throw std::runtime_error("callback failed on " + name);
                return false;
              });
            }),
            "callback failed on folder1\\file4.txt");
  // The archive is still usable afterwards.
  EXPECT_EQ(archive.ExtractFileData("folder1\\file4.txt"), fFiles.at("folder1\\file4.txt"));
}

}  // namespace
}  // namespace vesk
