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

TEST(RegisterPluginLineTest, GameFormsAndWholeLineMatching) {
  const struct {
    const char* Name;
    const char* ShortName;
    Lines Before;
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
  ASSERT_FALSE(fs::exists(game.AppDataPath));
  EXPECT_TRUE(pipeline::UpdatePluginsTxt(game));
  const fs::path file = fs::path(game.AppDataPath) / "plugins.txt";
  const Bytes written = ReadFileBytes(file);
  EXPECT_EQ(written, ToBytes(kHeader1 + "\r\n" + kHeader2 + "\r\nVeskFile.esm\r\n"));
  const auto stamp = fs::last_write_time(file);
  EXPECT_FALSE(pipeline::UpdatePluginsTxt(game));
  EXPECT_EQ(fs::last_write_time(file), stamp);
}

TEST_F(PluginsTxtTest, KeepsTheEncodingOfAFileWithAByteOrderMark) {
  games::TVeskGame& game = Game("SSE");
  const std::string outside = "\xCE\xA9mega \xE6\x97\xA5\xE6\x9C\xAC.esp";  // no code-page form
  const fs::path file = fs::path(game.AppDataPath) / "Plugins.txt";
  fs::create_directories(file.parent_path());
  platform::WriteTextFile(file, {"# game", "*" + outside}, platform::TTextEncoding::teUtf16LE);
  EXPECT_TRUE(pipeline::UpdatePluginsTxt(game));
  EXPECT_EQ(FilesBelow(game.AppDataPath).size(), 1u);  // the game's own spelling is updated
  const platform::TTextFileContents contents = platform::ReadTextFileContents(file);
  EXPECT_EQ(contents.Encoding, platform::TTextEncoding::teUtf16LE);
  EXPECT_EQ(contents.Lines, (Lines{kHeader1, kHeader2, "*" + outside, "*VeskFile.esl"}));
  EXPECT_EQ(ReadFileBytes(file)[0], 0xFF);
}

TEST_F(PluginsTxtTest, UnwritableFolderThrowsNamingIt) {
  games::TVeskGame& game = Game("FO4");
  WriteFileBytes(fs::path(game.AppDataPath), ToBytes("a file where the folder should be"));
  try {
    pipeline::UpdatePluginsTxt(game);
    FAIL() << "no failure";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(game.AppDataPath), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vesk::test
