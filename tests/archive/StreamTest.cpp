/*
 * Checks the bytes TBaseCachedFileStream puts on disk and what it reads back. Written runs one
 * write action on a new file, closes it and returns the file's bytes, which the format tests
 * compare with literal values. The other tests hold a stream themselves, to seek and patch, to
 * read past the end, and to provoke encoding and open errors.
 */
#include <gtest/gtest.h>

#include "archive/ArchiveError.h"
#include "archive/Streams.h"
#include "tests/support/TestSupport.h"

namespace vesk {
namespace {

using platform::TFileMode;
using test::Bytes;

class StreamTest : public test::TempDirTest {
 protected:
  template <typename Write>
  Bytes Written(Write write) {
    {
      // The stream is closed before the file is read, so buffered bytes have reached the disk.
      TBaseCachedFileStream stream(Path("out.bin"), TFileMode::fmCreate);
      write(stream);
      stream.Close();
    }
    return test::ReadFileBytes(Path("out.bin"));
  }
};

TEST_F(StreamTest, StringFormsOnDisk) {
  // With true, the length byte counts the closing null, giving 4 for "abc"; with false there is no
  // null and it is 3.
  EXPECT_EQ(Written([](auto& s) { s.WriteStringLen("abc", true); }), (Bytes{4, 'a', 'b', 'c', 0}));
  EXPECT_EQ(Written([](auto& s) { s.WriteStringLen("abc", false); }), (Bytes{3, 'a', 'b', 'c'}));
  EXPECT_EQ(Written([](auto& s) { s.WriteStringLen16("abc"); }), (Bytes{3, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(Written([](auto& s) { s.WriteStringTerm("abc"); }), (Bytes{'a', 'b', 'c', 0}));
  // The two UTF-8 bytes of the accented letter become the single code page byte 0xE9.
  EXPECT_EQ(Written([](auto& s) { s.WriteStringTerm("caf\xC3\xA9"); }),
            (Bytes{'c', 'a', 'f', 0xE9, 0}));
}

TEST_F(StreamTest, IntegersAreLittleEndian) {
  const Bytes bytes = Written([](auto& s) {
    s.WriteByte(0x01);
    s.WriteWord(0x0302);
    s.WriteCardinal(0x07060504);
    s.WriteUInt64(0x0F0E0D0C0B0A0908ull);
  });
  ASSERT_EQ(bytes.size(), 15u);
  // The values are chosen so that the 1 + 2 + 4 + 8 bytes read 1 to 15 in file order.
  for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], i + 1);
}

TEST_F(StreamTest, ReadsBackAcrossTheBufferAndAfterSeeks) {
  const Bytes big = test::MakeBytes(100'000, 7, false);
  {
    TBaseCachedFileStream stream(Path("out.bin"), TFileMode::fmCreate);
    stream.WriteZeros(10);
    stream.WriteBytes(big);
    stream.WriteByte(0);  // a length byte of 0
    stream.Seek(2);
    stream.WriteCardinal(0xDEADBEEF);  // patch inside the area written first
    stream.Close();
  }
  TBaseCachedFileStream stream(Path("out.bin"), TFileMode::fmOpenRead);
  // The patch at offset 2 overwrites four of the ten zeros and leaves the length at 100,011.
  EXPECT_EQ(stream.Size(), 10 + 100'000 + 1);
  stream.Seek(2);
  EXPECT_EQ(stream.ReadCardinal(), 0xDEADBEEFu);
  stream.Seek(10);
  Bytes back(big.size());
  stream.ReadBuffer(back.data(), back.size());
  EXPECT_EQ(back, big);
  EXPECT_EQ(stream.ReadStringLen(true), "");  // length byte 0 gives empty text
  EXPECT_EQ(stream.Position(), 10 + 100'000 + 1);
  // The position is at the end here, so no byte is left. The inner handler checks the text, then
  // rethrows for EXPECT_THROW to see.
  EXPECT_THROW(
      try { stream.ReadCardinal(); } catch (const EBSArchiveError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
        throw;
      },
      EBSArchiveError);
}

TEST_F(StreamTest, TextOutsideTheCodePageIsAWriteError) {
  TBaseCachedFileStream stream(Path("out.bin"), TFileMode::fmCreate);
  EXPECT_THROW(stream.WriteStringTerm("\xE4\xB8\xAD"), EBSArchiveError);  // a CJK character
}

TEST_F(StreamTest, OpeningAMissingFileNamesThePath) {
  try {
    TBaseCachedFileStream stream(Path("missing.bin"), TFileMode::fmOpenRead);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(
        std::string(e.what()).find("Cannot open file \"" + Path("missing.bin").string() + "\""),
        std::string::npos);
  }
}

}  // namespace
}  // namespace vesk
