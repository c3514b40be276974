/*
 * Checks the path helpers that work on UTF-8 strings: joining, testing for a file, matching the
 * disk's spelling and converting to and from file system paths. Joining is driven by a table per
 * platform, since separators and roots differ. The tests that need real entries build them in a
 * temporary folder, and case matching is tested only off Windows.
 */
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

struct JoinCase {
  std::string a;
  std::string b;
  std::string joined;
};

#ifdef _WIN32
// A second part with a root of its own replaces the first. "C:" gets no separator, because
// "C:Data" is relative to the drive's current folder while "C:\Data" would start at its root.
const std::vector<JoinCase> kJoinCases = {
    {"", "Data", "Data"},
    {"C:\\Games\\Skyrim", "", "C:\\Games\\Skyrim"},
    {"C:\\Games\\Skyrim", "Data", "C:\\Games\\Skyrim\\Data"},
    {"C:\\Games\\Skyrim\\", "Data", "C:\\Games\\Skyrim\\Data"},
    {"C:/Games/Skyrim/", "Data", "C:/Games/Skyrim/Data"},
    {"C:", "Data", "C:Data"},
    {"C:\\Games", "D:\\Other", "D:\\Other"},
    {"C:\\Games", "\\Other", "\\Other"},
    {"C:\\Games", "\\\\?\\C:\\Long", "\\\\?\\C:\\Long"},
};
#else
const std::vector<JoinCase> kJoinCases = {
    {"", "Data", "Data"},
    {"/games/skyrim", "", "/games/skyrim"},
    {"", "", ""},
    {"/games/skyrim", "Data", "/games/skyrim/Data"},
    {"/games/skyrim/", "Data", "/games/skyrim/Data"},
    {"/games/skyrim", "/other", "/other"},
    {"relative", "My Games", "relative/My Games"},
    {"C:\\Games", "Data", "C:\\Games/Data"},  // a backslash is a name character here
};
#endif

TEST(PathsTest, JoinFollowsTheOneRule) {
  for (const JoinCase& c : kJoinCases)
    EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << '"' << c.a << "\" + \"" << c.b << '"';
}

TEST(PathsTest, JoinRefusesCharactersNotAllowedInEitherPart) {
#ifdef _WIN32
  const std::string bad = "C:\\Games|Skyrim";
  const std::string shown = "(|): C:\\Games|Skyrim";
#else
  // The explicit length keeps the zero character inside the string: 7 characters for "/games/", 1
  // for the zero, 6 for "skyrim". Without it the string would end at "/games/".
  const std::string bad("/games/\0skyrim", 14);
  const std::string shown = "(\\x00): /games/\\x00skyrim";
#endif
  // The bad text is tried once as each part, and both times the message must show that part in
  // full.
  for (const auto& [a, b] :
       {std::pair{bad, std::string("Data")}, std::pair{std::string("/x"), bad}}) {
    try {
      JoinPath(a, b);
      ADD_FAILURE() << "no error";
    } catch (const EPathError& e) {
      EXPECT_NE(std::string(e.what()).find(shown), std::string::npos) << e.what();
    }
  }
}

class FileExistsTest : public test::TempDirTest {};

TEST_F(FileExistsTest, OnlyRegularFilesCountWithLinksFollowed) {
  test::WriteFileBytes(Path("file.esm"), test::ToBytes("TES4"));
  fs::create_directories(Path("folder"));
  fs::create_symlink(Path("file.esm"), Path("link.esm"));
  // The target is never created, so following this link finds nothing.
  fs::create_symlink(Path("gone.esm"), Path("dangling.esm"));
  const std::vector<std::pair<std::string, bool>> cases = {
      {"file.esm", true}, {"link.esm", true}, {"dangling.esm", false},
      {"folder", false},  {"missing", false},
  };
  for (const auto& [name, exists] : cases)
    EXPECT_EQ(FileExists(FromFsPath(Path(name))), exists) << name;
  EXPECT_FALSE(FileExists(""));
}

#ifndef _WIN32
class MatchPathCaseTest : public test::TempDirTest {};

// Names from Windows reach a case-sensitive disk: each component is matched on its own, the exact
// spelling first.
TEST_F(MatchPathCaseTest, SpellsEachComponentAsTheDiskDoes) {
  test::WriteFileBytes(Path("Games/Fallout 4/Data/Fallout4.esm"), test::ToBytes("TES4"));
  // Two folders that differ only in case: "mixed" must find its exact match, while "MIXED" has
  // none and is expected to give "Mixed".
  fs::create_directories(Path("Games/Mixed"));
  fs::create_directories(Path("Games/mixed"));
  fs::create_directories(Path("Games/data"));
  const std::string dir = FromFsPath(Dir());
  // A component without a match stays as given, and so does what follows it: "data" below
  // "Missing" is not taken from elsewhere.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/Games/Fallout 4/Data/Fallout4.esm", "/Games/Fallout 4/Data/Fallout4.esm"},
      {"/games/FALLOUT 4/data/fallout4.ESM", "/Games/Fallout 4/Data/Fallout4.esm"},
      {"/games/fallout 4/", "/Games/Fallout 4/"},
      {"/games/mixed", "/Games/mixed"},
      {"/games/MIXED", "/Games/Mixed"},
      {"/Games/Data", "/Games/data"},
      {"/games/Missing/data", "/Games/Missing/data"},
  };
  for (const auto& [given, spelt] : cases) EXPECT_EQ(MatchPathCase(dir + given), dir + spelt);
  EXPECT_EQ(MatchPathCase("games/mixed"), "games/mixed");
  EXPECT_EQ(MatchPathCase("/"), "/");
}
#endif

TEST(PathsTest, FileSystemPathsAreUtf8) {
  const std::string name = "Caf\xC3\xA9/\xE2\x82\xAC";
  EXPECT_EQ(FromFsPath(ToFsPath(name)), name);
  EXPECT_EQ(FromFsPath(ToFsPath(name).filename()), "\xE2\x82\xAC");
}

}  // namespace
}  // namespace vesk::platform
