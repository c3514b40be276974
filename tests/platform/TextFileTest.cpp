/*
 * Checks that lists of lines survive reading and writing in the encodings a text file may have.
 * Files are prepared or compared as raw bytes, while the lines in memory are UTF-8, so a fault in
 * either direction shows up by itself before the round trip is tried. Failed writes are followed
 * by a look at the folder, to show that the old file is intact and no temporary file stays behind.
 */
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/TextFile.h"
#include "platform/Unicode.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class TextFileTest : public test::TempDirTest {
 protected:
  // The order of a directory_iterator is unspecified, so comparing the result with a list is
  // dependable for at most one entry.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir()))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(TextFileTest, ReadsTheEncodingTheByteOrderMarkNames) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // Bytes without a mark are read in the code page, where E9 is é and 80 is the euro sign. The
  // UTF-16 cases give their length because they contain zero bytes, at which a plain literal would
  // end: 14 bytes are the mark and six units, the last two being the surrogates D83D DE00 for
  // U+1F600. CR LF, LF and a lone CR each end one line; a final line end starts no further line,
  // but an empty line in the middle is kept.
  const std::vector<Case> cases = {
      {"*caf\xE9.esp\r\n\x80.esm\r\n", {"*caf\xC3\xA9.esp", "\xE2\x82\xAC.esm"}},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9\r\nnext",
       {"caf\xC3\xA9", "next"}},
      {std::string("\xFF\xFE"
                   "a\0\xE9\0\r\0\n\0\x3D\xD8\x00\xDE",
                   14),
       {"a\xC3\xA9", "\xF0\x9F\x98\x80"}},
      {std::string("\xFE\xFF\0a\0\xE9", 6), {"a\xC3\xA9"}},
      {"lf\nlone cr\rcrlf\r\n\r\nlast", {"lf", "lone cr", "crlf", "", "last"}},
      {"", {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const fs::path path = Path("case" + std::to_string(i) + ".txt");
    test::WriteFileBytes(path, test::ToBytes(cases[i].bytes));
    EXPECT_EQ(ReadTextFile(path), cases[i].lines) << "case " << i;
  }
}

TEST_F(TextFileTest, WritesCodePageLinesWithCrLfReplacingTheFile) {
  const fs::path path = Path("plugins.txt");
  // The old text is longer than the new one, so a write that did not replace the whole file would
  // leave a tail.
  test::WriteFileBytes(path, test::ToBytes("old contents that are longer than the new ones\r\n"));
  // The empty last line is written as a bare CR LF, and that is what lets it come back when the
  // file is read.
  const Lines lines = {"# comment", "*caf\xC3\xA9.esp", "\xE2\x82\xAC.esm", ""};
  WriteTextFile(path, lines);
  EXPECT_EQ(test::ReadFileBytes(path),
            test::ToBytes("# comment\r\n*caf\xE9.esp\r\n\x80.esm\r\n\r\n"));
  EXPECT_EQ(ReadTextFile(path), lines);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"plugins.txt"});
}

TEST_F(TextFileTest, ALineWithoutACodePageFormLeavesTheFileAsItWas) {
  const fs::path path = Path("plugins.txt");
  const test::Bytes before = test::ToBytes("*Skyrim.esm\r\n");
  test::WriteFileBytes(path, before);
  try {
    // The first line could be written and the second could not. The file must therefore be
    // unchanged as a whole, not hold the first line alone.
    WriteTextFile(path, {"fine.esp", "\xE4\xB8\xAD.esp"});
    ADD_FAILURE() << "no error";
  } catch (const ECodePageError& e) {
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::ReadFileBytes(path), before);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"plugins.txt"});
}

TEST_F(TextFileTest, WritingIntoAMissingFolderFailsWithoutLeftovers) {
  try {
    WriteTextFile(Path("missing/plugins.txt"), {"a"});
    ADD_FAILURE() << "no error";
  } catch (const EFileError& e) {
    // Position 0 pins the start of the message: it names the file the caller asked for, not a
    // temporary one beside it.
    EXPECT_EQ(std::string(e.what()).find("Cannot create file \"" +
                                         Path("missing/plugins.txt").string() + "\". "),
              0u)
        << e.what();
  }
  EXPECT_TRUE(FolderEntries().empty());
}

}  // namespace
}  // namespace vesk::platform

namespace vesk::platform {
namespace {

TEST(TextEncodingTest, WritesBackInTheEncodingItWasReadIn) {
  // The same two lines in three encodings. U+03A9 is CE A9 in UTF-8, A9 03 in little-endian and 03
  // A9 in big-endian UTF-16. Each UTF-16 text has 16 bytes: 2 for the mark, 2 and 4 for the
  // characters, and 4 for each of two line ends.
  const struct {
    TTextEncoding Encoding;
    std::string Bytes;
  } cases[] = {
      {TTextEncoding::teUtf8, "\xEF\xBB\xBF\xCE\xA9\r\n\xF0\x9F\x98\x80\r\n"},
      {TTextEncoding::teUtf16LE,
       std::string("\xFF\xFE\xA9\x03\r\0\n\0\x3D\xD8\x00\xDE\r\0\n\0", 16)},
      {TTextEncoding::teUtf16BE,
       std::string("\xFE\xFF\x03\xA9\0\r\0\n\xD8\x3D\xDE\x00\0\r\0\n", 16)},
  };
  const Lines lines = {"\xCE\xA9", "\xF0\x9F\x98\x80"};
  const fs::path path = fs::temp_directory_path() / "vesk-text-encoding.txt";
  for (const auto& c : cases) {
    WriteTextFile(path, lines, c.Encoding);
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.Bytes);
    const TTextFileContents read = ReadTextFileContents(path);
    EXPECT_EQ(read.Encoding, c.Encoding);
    EXPECT_EQ(read.Lines, lines);
  }
  fs::remove(path);
}

TEST(TextEncodingTest, InvalidUtf8BecomesReplacementCharacters) {
  // C3 lacks its second byte and becomes one U+FFFD, while the bracket after it is kept. ED A0 80
  // would encode the surrogate D800, which UTF-8 forbids, so its three bytes become one U+FFFD
  // each.
  EXPECT_EQ(Utf8ToUtf16("a\xC3(\xE2\x82\xAC\xED\xA0\x80"),
            (std::u16string{u'a', 0xFFFD, u'(', 0x20AC, 0xFFFD, 0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace vesk::platform
