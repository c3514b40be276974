/*
 * Checks the registry reader against real files: each test adds keys to a prefix in its temporary
 * folder, then asks a newly made TWineRegistry for a value or a path. The first tests cover how
 * keys and values are found, the middle ones how the data of a value is decoded, and the last ones
 * how Windows paths map to folders of the prefix. Value lines are often written raw instead of
 * through StringValue, because the escapes and type prefixes themselves are under test.
 */
#include "platform/posix/WineRegistry.h"
#include "tests/platform/WinePrefixFixture.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

using test::StringValue;
using test::TWinePrefix;

class WineRegistryTest : public test::TempDirTest {
 protected:
  TWinePrefix& Prefix() {
    // Made on first use, because Path needs the folder that SetUp creates and so cannot serve in a
    // member initializer. A test that never calls Prefix gets no prefix on disk.
    if (!fPrefix) fPrefix = std::make_unique<TWinePrefix>(Path("prefix"));
    return *fPrefix;
  }
  TRegistryValue Read(std::string_view key, std::string_view value) {
    // A new registry object for each read, so a test may add a key between two reads without
    // depending on what an earlier object had loaded.
    return TWineRegistry(Prefix().Root()).ReadText(key, value);
  }

 private:
  std::unique_ptr<TWinePrefix> fPrefix;
};

TEST_F(WineRegistryTest, FindsKeysAndValuesIgnoringCaseAndOuterBackslashes) {
  Prefix().AddKey("Software\\Bethesda Softworks\\Skyrim",
                  {StringValue("Installed Path", "C:\\Games\\Skyrim\\")});
  for (const char* key :
       {"\\SOFTWARE\\Bethesda Softworks\\Skyrim\\", "software\\BETHESDA SOFTWORKS\\skyrim",
        "Software\\Bethesda Softworks\\Skyrim"}) {
    const TRegistryValue value = Read(key, "installed path");
    EXPECT_EQ(value.Status, TRegistryStatus::rsText) << key;
    EXPECT_EQ(value.Text, "C:\\Games\\Skyrim\\") << key;
  }
  // Near misses: a longer name that begins with the stored key, and a parent that occurs only as
  // part of a longer header. Neither has a section of its own, so neither counts as a key.
  EXPECT_EQ(
      Read("\\SOFTWARE\\Bethesda Softworks\\Skyrim Special Edition\\", "Installed Path").Status,
      TRegistryStatus::rsNoKey);
  EXPECT_EQ(Read("\\SOFTWARE\\Bethesda Softworks\\", "Installed Path").Status,
            TRegistryStatus::rsNoKey);
}

TEST_F(WineRegistryTest, KeyWithoutTheValueIsNotConfusedWithTheNextKey) {
  Prefix().AddKey("Software\\Bethesda Softworks\\Fallout4", {StringValue("Other", "x")});
  // The subkey's section directly follows its parent's, so a search that ran past the next header
  // would return this value for the parent.
  Prefix().AddKey("Software\\Bethesda Softworks\\Fallout4\\Sub",
                  {StringValue("Installed Path", "C:\\Wrong")});
  const TRegistryValue value = Read("\\SOFTWARE\\Bethesda Softworks\\Fallout4\\", "Installed Path");
  EXPECT_EQ(value.Status, TRegistryStatus::rsNoValue);
  EXPECT_EQ(value.Text, "");
}

TEST_F(WineRegistryTest, DecodesWineEscapes) {
  struct Case {
    std::string line;
    std::string text;
  };
  // The lines are what the file holds, the texts are the expected UTF-8. `\x00e9` is one UTF-16
  // unit and gives C3 A9; `\xd83d\xde00` is a surrogate pair that must be joined into one
  // four-byte character. The variable in the str(2) line stays unexpanded. In the hex(2) line, the
  // bytes 43,00 are the unit for `C`, the backslash at the line end continues the data, and the
  // last 00,00 is the terminator, which leaves `C:\G`.
  const std::vector<Case> cases = {
      {R"("V"="C:\\Games\\My \"Best\" Game")", R"(C:\Games\My "Best" Game)"},
      {R"("V"="Caf\x00e9 \x20ac")", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {R"("V"="\xd83d\xde00!")", "\xF0\x9F\x98\x80!"},
      {R"("V"="tab\there")", "tab\there"},
      {R"("V"=str(2):"%ProgramFiles%\\Game")", R"(%ProgramFiles%\Game)"},
      {"\"V\"=hex(2):43,00,3a,00,5c,00,\\\n  47,00,00,00", "C:\\G"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A key for each case, since all of them use the same value name.
    const std::string key = "Software\\Escapes\\" + std::to_string(i);
    Prefix().AddKey(key, {cases[i].line});
    const TRegistryValue value = Read(key, "v");
    EXPECT_EQ(value.Status, TRegistryStatus::rsText) << cases[i].line;
    EXPECT_EQ(value.Text, cases[i].text) << cases[i].line;
  }
}

// Installers often store the terminating NUL inside the data, or count it twice; Windows reads up
// to the first one.
TEST_F(WineRegistryTest, TextEndsAtTheFirstNul) {
  // The four lines hold one NUL, two NULs, a NUL with more text behind it, and the UTF-16 bytes of
  // the same path with two NULs. All must give the same path, without the `C:\Old` of the third.
  const std::vector<std::string> lines = {
      R"("V"="C:\\Games\\Skyrim\0")",
      R"("V"=str(2):"C:\\Games\\Skyrim\0\0")",
      R"("V"="C:\\Games\\Skyrim\0C:\\Old")",
      "\"V\"=hex(1):43,00,3a,00,5c,00,47,00,61,00,6d,00,65,00,73,00,5c,00,53,00,6b,00,79,00,\\\n"
      "  72,00,69,00,6d,00,00,00,00,00",
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string key = "Software\\Nul\\" + std::to_string(i);
    Prefix().AddKey(key, {lines[i]});
    const TRegistryValue value = Read(key, "V");
    EXPECT_EQ(value.Status, TRegistryStatus::rsText) << lines[i];
    EXPECT_EQ(value.Text, "C:\\Games\\Skyrim") << lines[i];
  }
}

TEST_F(WineRegistryTest, ValuesOfOtherTypesAreNotText) {
  // The binary value takes two elements, which AddSection writes as two lines joined by the
  // trailing backslash. The text value comes last to show that reading goes on correctly after the
  // continued line and the other types.
  Prefix().AddKey("Software\\Types",
                  {"\"Dword\"=dword:00000001", "\"Binary\"=hex:01,02,\\", "  03,04",
                   "\"Multi\"=str(7):\"a\\0b\\0\"", "\"Qword\"=hex(b):01,00,00,00,00,00,00,00",
                   StringValue("Text", "after the others")});
  const std::vector<std::pair<std::string, std::string>> cases = {{"Dword", "REG_DWORD"},
                                                                  {"Binary", "REG_BINARY"},
                                                                  {"Multi", "REG_MULTI_SZ"},
                                                                  {"Qword", "REG_QWORD"}};
  for (const auto& [name, typeName] : cases) {
    const TRegistryValue value = Read("Software\\Types", name);
    EXPECT_EQ(value.Status, TRegistryStatus::rsNotText) << name;
    // The type is reported even though the text is refused.
    EXPECT_EQ(RegistryTypeName(value.Type), typeName) << name;
  }
  EXPECT_EQ(Read("Software\\Types", "Text").Text, "after the others");
}

TEST_F(WineRegistryTest, DefaultValueIsTheEmptyName) {
  // `@` stands where a quoted name would be and marks the unnamed value of the key.
  Prefix().AddKey("Software\\Default", {"@=\"unnamed\"", StringValue("Named", "named")});
  EXPECT_EQ(Read("Software\\Default", "").Text, "unnamed");
  EXPECT_EQ(Read("Software\\Default", "Named").Text, "named");
}

TEST_F(WineRegistryTest, NoPrefixOrNoSystemRegMeansNoKeys) {
  // Three prefixes without a hive: an empty path, a folder with nothing in it and a folder that
  // does not exist.
  std::filesystem::create_directories(Path("empty"));
  for (const auto& prefix : {std::filesystem::path(), Path("empty"), Path("missing")})
    EXPECT_EQ(TWineRegistry(prefix).ReadText("Software\\Any", "V").Status,
              TRegistryStatus::rsNoKey);
}

TEST_F(WineRegistryTest, MapsWindowsPathsToThePrefixDrives) {
  const TWinePrefix& prefix = Prefix();
  std::filesystem::create_directories(prefix.Root() / "drive_c" / "Games" / "Fallout 4");
  std::filesystem::create_directory_symlink("/", prefix.Root() / "dosdevices" / "z:");
  const TWineRegistry registry(prefix.Root());
  const std::string driveC = prefix.DriveC().string();
  const std::string unlinkedD = (prefix.Root() / "dosdevices" / "d:").string();
  // Existing folders take the spelling found on disk, so `games\fallout 4` becomes `Games/Fallout
  // 4`, while parts that do not exist, such as `data`, keep the spelling given. A trailing
  // backslash stays as a slash. Z: links to the root folder and must not yield a double slash. D:
  // has no link, so its path stays below dosdevices, and a path without a drive only has its
  // separators changed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Games\\Skyrim", driveC + "/Games/Skyrim"},
      {"c:\\Games\\Skyrim\\", driveC + "/Games/Skyrim/"},
      {"c:\\games\\fallout 4\\", driveC + "/Games/Fallout 4/"},
      {"C:\\GAMES\\Fallout 4\\data", driveC + "/Games/Fallout 4/data"},
      {"C:", driveC},
      {"Z:\\home\\player\\Games", "/home/player/Games"},
      {"D:\\Steam", unlinkedD + "/Steam"},
      {"Games\\Relative", "Games/Relative"},
  };
  for (const auto& [windows, native] : cases) EXPECT_EQ(registry.ToNativePath(windows), native);
}

TEST_F(WineRegistryTest, DriveCWithoutDosDevicesIsDriveCFolder) {
  std::filesystem::remove_all(Prefix().Root() / "dosdevices");
  // With no link to resolve, the expected path starts from the root as given instead of from
  // DriveC.
  EXPECT_EQ(TWineRegistry(Prefix().Root()).ToNativePath("C:\\Games"),
            (Prefix().Root() / "drive_c" / "Games").string());
}

}  // namespace
}  // namespace vesk::platform
