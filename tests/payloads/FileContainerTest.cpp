/*
 * Checks a container that keeps bytes in memory and moves them to and from a stored form, streams
 * and files. The stored form is a name with its bytes, and the name tells the loading side whether
 * to inflate them, so the two have to travel together. Errors come by kind: EZlibError for damaged
 * compressed data, EFileContainerError for an unknown name and EFileError for files.
 */
#include <sstream>

#include "payloads/FileContainer.h"
#include "payloads/ZlibStream.h"
#include "platform/File.h"
#include "tests/support/TestSupport.h"

namespace vesk::payloads {
namespace {

using test::Bytes;

// The flag changes only the stored form; Data() gives back the plain bytes either way.
TFileContainer WithData(const Bytes& data, bool compressed = true) {
  TFileContainer container;
  container.SetCompressed(compressed);
  container.SetData(data);
  return container;
}

class FileContainerTest : public test::TempDirTest {};

TEST_F(FileContainerTest, StoredFormRoundTripsInBothForms) {
  // Larger than the 32 KiB buffers on both sides, compressible and not.
  for (const Bytes& data : {test::ToBytes("TES4 small"), test::MakeBytes(200'000, 1, true),
                            test::MakeBytes(100'000, 2, false)}) {
    for (const bool compressed : {true, false}) {
      const auto stored = WithData(data, compressed).StoredForm();
      ASSERT_TRUE(stored.has_value());
      EXPECT_EQ(stored->Name, compressed ? "CompressedData" : "Data");
      if (compressed) {
        EXPECT_EQ(stored->Bytes[0], 0x78);  // zlib header, default level
        EXPECT_EQ(stored->Bytes[1], 0x9C);
      } else {
        EXPECT_EQ(stored->Bytes, data);
      }
      // A new container starts out compressed, so loading the "Data" form into it shows that the
      // name decides, not the flag.
      TFileContainer loaded;
      loaded.LoadStoredForm(stored->Name, stored->Bytes);
      EXPECT_EQ(loaded.Data(), data) << stored->Name << ' ' << data.size();
    }
  }
}

TEST_F(FileContainerTest, EmptyContentsStoreNothingAndSaveAnEmptyFile) {
  TFileContainer container;
  EXPECT_TRUE(container.Compressed());
  // Nothing at all is stored, although compressing no bytes would still give a zlib header and
  // checksum.
  EXPECT_EQ(container.StoredForm(), std::nullopt);
  test::WriteFileBytes(Path("VeskFile.esm"), test::ToBytes("previous contents"));
  container.SaveToFile(Path("VeskFile.esm"));
  EXPECT_TRUE(test::ReadFileBytes(Path("VeskFile.esm")).empty());
}

TEST_F(FileContainerTest, DamagedCompressedDataFailsWithZlibsMessage) {
  const Bytes good = WithData(test::MakeBytes(5000, 3)).WriteCompressedData();
  Bytes badChecksum = good;
  // A zlib stream ends in its checksum, so this damage leaves the data before it intact and shows
  // only at the very end.
  badChecksum.back() ^= 0xFF;
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {test::ToBytes("not a zlib stream"), "incorrect header check"},
      {Bytes(good.begin(), good.end() - 10), "buffer error"},
      {badChecksum, "incorrect data check"},
      {Bytes(), "buffer error"},
  };
  for (const auto& [stored, message] : cases) {
    TFileContainer container;
    try {
      container.ReadCompressedData(stored);
      ADD_FAILURE() << "no error for " << message;
    } catch (const EZlibError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // The bytes are valid here; the name alone causes the error.
  EXPECT_THROW(TFileContainer().LoadStoredForm("Blob", good), EFileContainerError);
}

TEST_F(FileContainerTest, StreamsReadFromTheStartAndWriteAtThePosition) {
  std::istringstream source("whole stream");
  // Reading from the current position would give just "stream".
  source.seekg(6);
  TFileContainer container;
  container.LoadFromStream(source);
  EXPECT_EQ(container.Data(), test::ToBytes("whole stream"));

  // Without ate, writing would begin at the start and overwrite "prefix:".
  std::ostringstream target("prefix:", std::ios::ate);
  container.SaveToStream(target);
  EXPECT_EQ(target.str(), "prefix:whole stream");

  // The stream must keep the contents it was created with, even after the container gets new ones.
  const auto copy = container.CreateReadStream();
  container.SetData(test::ToBytes("changed"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*copy), {}), "whole stream");

  std::istringstream empty;
  // An empty source replaces the contents rather than leaving "changed" in place.
  container.LoadFromStream(empty);
  EXPECT_TRUE(container.Data().empty());
}

TEST_F(FileContainerTest, FilesRoundTripAndAMissingFileIsNamed) {
  const Bytes data = test::MakeBytes(70'000, 4, false);
  WithData(data).SaveToFile(Path("out.bin"));
  TFileContainer loaded;
  loaded.LoadFromFile(Path("out.bin"));
  EXPECT_EQ(loaded.Data(), data);
  try {
    loaded.LoadFromFile(Path("missing.bin"));
    ADD_FAILURE() << "no error";
  } catch (const platform::EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.bin"), std::string::npos) << e.what();
  }
  // A failed load leaves the earlier contents untouched.
  EXPECT_EQ(loaded.Data(), data);
  EXPECT_THROW(loaded.SaveToFile(Path("no/such/folder/out.bin")), platform::EFileError);
}

}  // namespace
}  // namespace vesk::payloads
