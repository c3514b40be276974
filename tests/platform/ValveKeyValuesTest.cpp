/*
 * Checks the parser of Steam's quoted key and value text, first from strings and then from files.
 * Good text becomes a tree of pairs that is searched with Find and Text. Bad text throws
 * EValveKeyValuesError, whose message carries the line and the reason; reading through a file adds
 * the file's name to it.
 */
#include "platform/posix/ValveKeyValues.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

TEST(ValveKeyValuesTest, ReadsNestedBlocksCommentsAndEscapes) {
  const auto pairs = ParseValveKeyValues(
      "// written by Steam\n"
      "\"libraryfolders\"\n{\n"
      "\t\"0\"\t\t{\n\t\t\"path\"\t\t\"/home/deck/My \\\"Games\\\"\\\\x\"  // trailing\n"
      "\t\t\"apps\" { \"489830\" \"123\" }\n\t}\n"
      "\t\"1\" \"tab\\there\\nnext\"\n}\n");
  ASSERT_EQ(pairs.size(), 1u);
  const TValveKeyValue& folders = pairs[0];
  EXPECT_TRUE(folders.isBlock);
  ASSERT_EQ(folders.Children.size(), 2u);
  const TValveKeyValue* first = folders.Find("0");
  ASSERT_NE(first, nullptr);
  // Keys are matched without regard to case. In the parsed text the quotes and the backslash are
  // escaped, and they come back as single characters.
  EXPECT_EQ(first->Text("PATH"), "/home/deck/My \"Games\"\\x");
  ASSERT_NE(first->Find("apps"), nullptr);
  EXPECT_EQ(first->Find("apps")->Text("489830"), "123");
  EXPECT_EQ(first->Text("apps"), "");  // a block is not text
  // A plain value may stand beside a block at the same level, and the two-character escapes for
  // tab and line feed are turned into those characters.
  EXPECT_EQ(folders.Text("1"), "tab\there\nnext");
  EXPECT_EQ(folders.Find("2"), nullptr);
  EXPECT_TRUE(ParseValveKeyValues("  // nothing but a comment").empty());
}

std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "\"k\" { ";
  return text;
}

TEST(ValveKeyValuesTest, RefusesMalformedTextWithTheLineAndReason) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\"AppState\"\n{\n\t\"installdir\"\t\"Skyrim\"\n", "line 4: a block is not closed"},
      {"\"a\" \"b\"\n}\n", "line 2: \"}\" without a block to close"},
      {"\"a\"\n", "line 2: expected a quoted value or \"{\" after the key \"a\", found the end"},
      {"AppState { }", "line 1: expected a quoted key"},
      {"\"a\" \"b\n\"", "line 1: a quoted text runs past the end of its line"},
      {"\"a\" \"b", "line 1: a quoted text is not closed before the end of the file"},
      {"\n\"a\" \"C:\\Games\"", "line 2: unknown escape \"\\G\""},
      {"\"a\" { \"b\" }", "line 1: expected a quoted value or \"{\" after the key \"b\""},
      // A hostile file must not exhaust the stack: 100000 open blocks.
      {Nested(100000), "line 1: blocks are nested more than 64 levels deep"},
  };
  for (const auto& [text, reason] : cases) {
    try {
      ParseValveKeyValues(text);
      // ADD_FAILURE records the failure without leaving the test, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EValveKeyValuesError& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

class ValveKeyValuesFileTest : public test::TempDirTest {};

TEST_F(ValveKeyValuesFileTest, FileErrorsNameTheFile) {
  test::WriteFileBytes(Path("bad.acf"), test::ToBytes("\"AppState\" {"));
  // A file that cannot be read throws the same exception type as a malformed one, so a caller
  // needs just one handler.
  for (const auto& [file, message] :
       {std::pair{Path("bad.acf"), "Malformed Steam file \"" + Path("bad.acf").string() +
                                       "\", line 1: a block is not closed"},
        std::pair{Path("missing.vdf"), "Cannot read \"" + Path("missing.vdf").string() + "\""}}) {
    try {
      ReadValveKeyValuesFile(file);
      ADD_FAILURE() << "accepted: " << file;
    } catch (const EValveKeyValuesError& e) {
      // Only the start is compared, which leaves room for further detail after it.
      EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
    }
  }
}

}  // namespace
}  // namespace vesk::platform
