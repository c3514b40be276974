/*
 * Exercises the commands that write a payload component to a file and print the game table as text
 * or JSON. The list tests register an installation, build the table from the fixture's environment
 * and look in the output for values computed from the fixture's folders. The payload tests compare
 * the written file with the component in TPayloads, or check that an unknown name leaves no file
 * behind.
 */
#include <sstream>

#include "cli/GameCommands.h"
#include "tests/games/GameFixture.h"

namespace vesk::cli {
namespace {

class GameCommandsTest : public test::GameTest {
 protected:
  // A member, so that it outlives the tables built in the tests: their rows point at its
  // containers.
  const payloads::TPayloads fPayloads;
};

TEST_F(GameCommandsTest, PayloadCommandWritesTheNamedComponent) {
  CLI::App app;
  AddGameCommands(app);
  // The false tells CLI11 that the text starts with the subcommand, not with a program name. The
  // quotes keep a path with spaces in one argument.
  app.parse("payload VeskCfgFO76 \"" + Path("VeskFile.ini").string() + "\"", false);
  EXPECT_EQ(test::ReadFileBytes(Path("VeskFile.ini")), fPayloads.VeskCfgFO76.Data());
}

TEST_F(GameCommandsTest, UnknownComponentNamesTheValidOnes) {
  try {
    WritePayload(fPayloads, "VeskFileTES4", Path("x.esm"));
    // Reached only when nothing was thrown; without it the test would pass in that case.
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unknown payload component \"VeskFileTES4\"; the components are: VeskFileTES5, "
              "VeskFileSSE, VeskFileSSEVR, VeskFileFO4, VeskCfgFO4, VeskFileFO4VR, VeskCfgFO4VR, "
              "VeskFileFO76, VeskCfgFO76");
  }
  EXPECT_FALSE(std::filesystem::exists(Path("x.esm")));
}

TEST_F(GameCommandsTest, GameListShowsEachProfileAsDetected) {
  Prefix().AddKey(std::string(test::kRedirectedPublisherKey) + "Skyrim Special Edition",
                  {test::StringValue("Installed Path", InstallGame("SSE", "Skyrim.esm"))});
  // A value of the wrong type makes the Skyrim row show both "not found" and a Problem line.
  Prefix().AddKey(std::string(test::kRedirectedPublisherKey) + "Skyrim",
                  {"\"Installed Path\"=dword:00000000"});
  std::ostringstream out;
  WriteGameList(out, games::BuildGameTable(Environment(), fPayloads));
  const std::string text = out.str();
  const std::string docs = Documents();
  // The fragments span line breaks and so fix the order of the lines. The one for SSE runs on to
  // "[3] SSEVR", which also proves that a valid game gets no Problem line.
  for (const std::string& expected : std::vector<std::string>{
           ("[0] GRID - Gridiron!: placeholder of the game selection list"),
           "[1] TES5 - Skyrim: not found\n    Root:            (none)\n",
           "    Problem:         Registry value \"Installed Path\" of key",
           "[2] SSE - Skyrim Special Edition: valid\n    Root:            " + DriveC("Games/SSE") +
               "\n    Data folder:     " + DriveC("Games/SSE/Data") +
               "\n    Master file:     " + DriveC("Games/SSE/Data/Skyrim.esm") +
               "\n    INI file:        " + docs + "/My Games/Skyrim Special Edition/Skyrim.ini" +
               "\n    Per-user folder: " + LocalAppData() + "/Skyrim Special Edition" +
               "\n    Output folder:   VeskOutput/Skyrim Special Edition\n[3] SSEVR",
           "[6] FO76 - Fallout 76: not found"})
    EXPECT_NE(text.find(expected), std::string::npos) << "missing:\n"
                                                      << expected << "\nin:\n"
                                                      << text;
}

TEST_F(GameCommandsTest, GameListJsonHoldsTheSameFacts) {
  Prefix().AddKey(std::string(test::kRedirectedPublisherKey) + "Skyrim Special Edition",
                  {test::StringValue("Installed Path", InstallGame("SSE", "Skyrim.esm"))});
  const games::TGameList games = games::BuildGameTable(Environment(), fPayloads);
  // Parsing the dumped text again checks what a reader of the output gets, not just the object in
  // memory.
  const nlohmann::json parsed = nlohmann::json::parse(GameListJson(games).dump());
  const nlohmann::json& list = parsed.at("games");
  ASSERT_EQ(list.size(), games.size() - 1);  // no placeholder
  // Without the placeholder each index is one lower than in the table: SSE moves from 2 to 1,
  // Fallout 76 from 6 to 5.
  const nlohmann::json& sse = list.at(1);
  EXPECT_EQ(sse.at("shortName"), "SSE");
  EXPECT_EQ(sse.at("name"), "Skyrim Special Edition");
  EXPECT_EQ(sse.at("found"), true);
  EXPECT_EQ(sse.at("root"), DriveC("Games/SSE"));
  EXPECT_EQ(sse.at("dataFolder"), DriveC("Games/SSE/Data"));
  EXPECT_EQ(sse.at("masterFile"), DriveC("Games/SSE/Data/Skyrim.esm"));
  EXPECT_EQ(sse.at("perUserFolder"), LocalAppData() + "/Skyrim Special Edition");
  EXPECT_EQ(sse.at("outputFolder"), "VeskOutput/Skyrim Special Edition");
  EXPECT_TRUE(sse.at("problem").is_null());
  const nlohmann::json& fallout76 = list.at(5);
  EXPECT_EQ(fallout76.at("shortName"), "FO76");
  EXPECT_EQ(fallout76.at("found"), false);
  EXPECT_TRUE(fallout76.at("root").is_null());
}

}  // namespace
}  // namespace vesk::cli
