/*
 * Checks how the plugin's line gets into a game's plugins.txt, from the pure line editing up to a
 * whole packing run. The first test feeds lists of lines to RegisterPluginLine and touches no
 * disk. The others install a game in the test's folder and let UpdatePluginsTxt work on real
 * files, looking at the bytes, the encoding, the choice among spellings and links. The last one
 * goes through Pack and reads the outcome from the recorded log.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "pipeline/PluginsTxt.h"
#include "platform/TextFile.h"
#include "tests/pipeline/PipelineTestSupport.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kHeader1 = "# I only generated this file because I had nothing else to do!";
const std::string kHeader2 = "# Please don't get the wrong idea!";

// The cases pin down these rules: TES5 gets a bare "VeskFile.esm", the others a line with "*" in
// front, ending in .esl for SSE and FO4 and in .esm for SSEVR, FO4VR and FO76. Names match whole
// lines in any case. Comment lines give way to the two headers, while blank lines and the order of
// plugins stay. An inactive match is switched on where it stands, and a later duplicate is left as
// it is.
TEST(RegisterPluginLineTest, GameFormsAndWholeLineMatching) {
  const struct {
    const char* Name;
    const char* ShortName;
    Lines Before;
    // No value means that the line is already active and nothing is to be written, so even a
    // foreign comment such as "# game" may stay.
    std::optional<Lines> After;
  } cases[] = {
      {"Skyrim, empty file", "TES5", {}, Lines{kHeader1, kHeader2, "VeskFile.esm"}},
      {"Fallout 4 already active", "FO4", {"# game", "*VeskFile.esl"}, std::nullopt},
      {"Fallout 4 VR inactive line switched on in place",
       "fo4vr",
       {"# game", "a.esp", "veskfile.esm", "", "b.esp"},
       Lines{kHeader1, kHeader2, "a.esp", "*VeskFile.esm", "", "b.esp"}},
      {"Skyrim VR does not take the .esl line",
       "SSEVR",
       {"*VeskFile.esl"},
       Lines{kHeader1, kHeader2, "*VeskFile.esl", "*VeskFile.esm"}},
      {"a blank in front is no match",
       "FO4",
       {" *VeskFile.esl"},
       Lines{kHeader1, kHeader2, " *VeskFile.esl", "*VeskFile.esl"}},
      {"only comments", "SSE", {"# a", "# b"}, Lines{kHeader1, kHeader2, "*VeskFile.esl"}},
      {"the first matching line decides",
       "SSE",
       {"Unofficial.esp", "*Other.esp", "veskfile.esl", "*VESKFILE.ESL"},
       Lines{kHeader1, kHeader2, "Unofficial.esp", "*Other.esp", "*VeskFile.esl", "*VESKFILE.ESL"}},
      {"present in any case", "SSE", {"# c", "a.esp", "*VESKFILE.ESL"}, std::nullopt},
      {"old header replaced",
       "FO76",
       {kHeader1, kHeader2, "x.esm"},
       Lines{kHeader1, kHeader2, "x.esm", "*VeskFile.esm"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pipeline::RegisterPluginLine(c.Before, c.ShortName), c.After) << c.Name;
}

class PluginsTxtTest : public PackingTest {};

TEST_F(PluginsTxtTest, CreatesFolderAndFileThenLeavesThemAlone) {
  games::TVeskGame& game = Game("TES5");
  // Without this the test could not show that the update creates the folder itself.
  ASSERT_FALSE(fs::exists(game.AppDataPath));
  EXPECT_TRUE(pipeline::UpdatePluginsTxt(game));
  const fs::path file = fs::path(game.AppDataPath) / "plugins.txt";
  const Bytes written = ReadFileBytes(file);
  EXPECT_EQ(written, ToBytes(kHeader1 + "\r\n" + kHeader2 + "\r\nVeskFile.esm\r\n"));
  const auto stamp = fs::last_write_time(file);
  // The second call finds its own line and has to report false without writing, which the
  // unchanged time confirms.
  EXPECT_FALSE(pipeline::UpdatePluginsTxt(game));
  EXPECT_EQ(fs::last_write_time(file), stamp);
}

TEST_F(PluginsTxtTest, KeepsTheEncodingOfAFileWithAByteOrderMark) {
  games::TVeskGame& game = Game("SSE");
  // A hex escape runs on for as long as hex digits follow, so these end at the "m", the blank and
  // the "."; a letter from a to f right after one would be swallowed.
  const std::string outside = "\xCE\xA9mega \xE6\x97\xA5\xE6\x9C\xAC.esp";  // no code-page form
  const fs::path file = fs::path(game.AppDataPath) / "Plugins.txt";
  fs::create_directories(file.parent_path());
  platform::WriteTextFile(file, {"# game", "*" + outside}, platform::TTextEncoding::teUtf16LE);
  EXPECT_TRUE(pipeline::UpdatePluginsTxt(game));
  EXPECT_EQ(FilesBelow(game.AppDataPath).size(), 1u);  // the game's own spelling is updated
  const platform::TTextFileContents contents = platform::ReadTextFileContents(file);
  EXPECT_EQ(contents.Encoding, platform::TTextEncoding::teUtf16LE);
  EXPECT_EQ(contents.Lines, (Lines{kHeader1, kHeader2, "*" + outside, "*VeskFile.esl"}));
  // The first byte of the UTF-16LE mark FF FE, checked in the raw file because the decoded lines
  // would not show it.
  EXPECT_EQ(ReadFileBytes(file)[0], 0xFF);
}

TEST_F(PluginsTxtTest, UnwritableFolderThrowsNamingIt) {
  games::TVeskGame& game = Game("FO4");
  // A plain file now holds the folder's path, so the folder cannot be created, whatever rights the
  // test runs with.
  WriteFileBytes(fs::path(game.AppDataPath), ToBytes("a file where the folder should be"));
  try {
    pipeline::UpdatePluginsTxt(game);
    FAIL() << "no failure";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(game.AppDataPath), std::string::npos) << e.what();
  }
}

// Of several spellings of the file's name the exact one is updated, whatever order the folder
// lists them in; a folder of that name is never taken for the file.
TEST_F(PluginsTxtTest, TheExactNameWinsAndAFolderIsNeverTaken) {
  const struct {
    const char* Name;
    Lines Files;
    const char* Folder;  // a folder named like the file, or nothing
    std::string Updated;
  } cases[] = {
#ifndef _WIN32  // a file system blind to case holds one of them
      {"the exact name among others",
       {"Plugins.txt", "PLUGINS.TXT", "plugins.txt", "pLuGiNs.TxT"},
       nullptr,
       "plugins.txt"},
      {"a folder of the exact name", {"Plugins.txt"}, "plugins.txt", "Plugins.txt"},
#endif
      {"another spelling only", {"PLUGINS.TXT"}, nullptr, "PLUGINS.TXT"},
  };
  games::TVeskGame& game = Game("SSE");
  const fs::path folder = game.AppDataPath;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Files left by the previous case would otherwise be candidates too.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The subfolder keeps the folder from being empty, so a plain remove or rename could not
    // quietly put a file in its place.
    if (c.Folder) fs::create_directories(folder / c.Folder / "inside");
    // All start with the same content, so the name alone can decide which one is updated; the loop
    // below expects the rest untouched.
    for (const std::string& name : c.Files) platform::WriteTextFile(folder / name, {"a.esp"});
    EXPECT_TRUE(pipeline::UpdatePluginsTxt(game));
    const Lines updated = {kHeader1, kHeader2, "a.esp", "*VeskFile.esl"};
    for (const std::string& name : c.Files)
      EXPECT_EQ(platform::ReadTextFile(folder / name), name == c.Updated ? updated : Lines{"a.esp"})
          << name;
  }
}

// A plugins.txt that links to a mod manager's profile: the link stays, the profile's file is
// updated, and nothing is left beside either.
TEST_F(PluginsTxtTest, ALinkStaysAndTheFileBehindItIsUpdated) {
#ifdef _WIN32
  GTEST_SKIP() << "MinGW's standard library cannot create symbolic links";
#endif
  games::TVeskGame& game = Game("FO4");
  const fs::path profile = Path("manager/profiles/Default/plugins.txt");
  fs::create_directories(profile.parent_path());
  platform::WriteTextFile(profile, {"a.esp"});
  const fs::path link = fs::path(game.AppDataPath) / "plugins.txt";
  fs::create_directories(link.parent_path());
  // A relative target is resolved from the link's own folder, not from the working folder, so the
  // path is worked out from there.
  fs::create_symlink(fs::relative(profile, link.parent_path()), link);
  EXPECT_TRUE(pipeline::UpdatePluginsTxt(game));
  // is_symlink looks at the link itself. Replacing the file by renaming a new one onto this path
  // would leave a regular file here.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(platform::ReadTextFile(profile), (Lines{kHeader1, kHeader2, "a.esp", "*VeskFile.esl"}));
  // The link counts as one file because FilesBelow follows it; a second entry here or in the
  // profile would be a leftover of the update.
  EXPECT_EQ(FilesBelow(link.parent_path()).size(), 1u);
  EXPECT_EQ(FilesBelow(profile.parent_path()).size(), 1u);
}

// Players make the file read-only so that launchers leave their order alone: the run refuses to
// write it and says so. A file that may be written keeps its permissions. The permission bits are
// what counts, for the superuser too.
TEST_F(PluginsTxtTest, PermissionsAreKeptAndAReadOnlyFileIsRefused) {
  const struct {
    const char* Name;
    fs::perms Permissions;
    bool Written;
  } cases[] = {
      {"read-only for everyone",
       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
#ifndef _WIN32  // Windows keeps a read-only attribute, not permission bits
      {"the owner's alone", fs::perms::owner_read | fs::perms::owner_write, true},
      {"the group may write too",
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
           fs::perms::group_write | fs::perms::others_read,
       true},
#endif
  };
  games::TVeskGame& game = Game("SSE");
  WriteData(game, "meshes/a.nif", ToBytes("x"));
  // One scan serves all cases, as each pass only packs again on the same state.
  Scan(game);
  const fs::path file = fs::path(game.AppDataPath) / "plugins.txt";
  fs::create_directories(file.parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(file);
    platform::WriteTextFile(file, {"a.esp"});
    // Comes after the write, which a read-only file would refuse.
    fs::permissions(file, c.Permissions);
    port.Clear();
    Pack(game, {});
    // Compared before the next line changes them. The writable cases are 0600 and 0664: a new file
    // with the common 0644 would open the first to others and take the group's write right from
    // the second.
    EXPECT_EQ(fs::status(file).permissions(), c.Permissions);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);  // for the next case
    // The fourth log line since port.Clear(). With fewer lines at() throws and the test fails,
    // instead of reading past the end.
    const std::string line = port.LogLines().at(3);
    if (c.Written) {
      EXPECT_EQ(line, "Background Loader: Updated Skyrim Special Edition's Plugins.txt file!");
      EXPECT_EQ(platform::ReadTextFile(file).back(), "*VeskFile.esl");
    } else {
      EXPECT_EQ(line,
                "Background Loader: Error: Couldn't update Skyrim Special Edition's Plugins.txt "
                "file: Cannot replace file \"" +
                    file.string() + "\". The file is read-only.");
      EXPECT_EQ(platform::ReadTextFile(file), Lines{"a.esp"});
    }
    // Holds for the refused write as well: no temporary file may stay beside plugins.txt.
    EXPECT_EQ(FilesBelow(file.parent_path()).size(), 1u);
  }
}

}  // namespace
}  // namespace vesk::test
