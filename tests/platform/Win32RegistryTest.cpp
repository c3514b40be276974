// The Win32 registry read through the registry interface, from keys the test writes itself.
#include "platform/Registry.h"
#include "platform/win32/RegistryWin32.h"
#include "tests/platform/Win32RegistryFixture.h"

namespace vesk::platform {
namespace {

// Reads back through SystemRegistry() what the fixture has just written below its own base key, so
// expected values do not depend on the machine.
class Win32RegistryTest : public test::RegistryKeysTest {
 protected:
  // Puts a backslash at both ends of the path, so each read made through here also relies on outer
  // backslashes being ignored.
  TRegistryValue Read(std::string_view key, std::string_view value) const {
    return SystemRegistry().ReadText("\\" + Base() + "\\" + std::string(key) + "\\", value);
  }
};

TEST_F(Win32RegistryTest, ReadsTextIgnoringCaseAndOuterBackslashes) {
  SetText("Bethesda Softworks\\Skyrim", "Installed Path", "C:\\Games\\Skyrim\\");
  // An empty name addresses the key's default value.
  SetText("Bethesda Softworks\\Skyrim", "", "unnamed");
  SetText("Unicode", "Path", "D:\\Spiele\\Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xF0\x9F\x98\x80");
  // The 19 characters and their terminator make 20 units. The length is given because a view made
  // from the bare literal would stop before the terminator.
  SetRawValue("Expand", "Path", REG_EXPAND_SZ, std::wstring_view(L"%ProgramFiles%\\Game\0", 20));

  // The same key twice, once as written and once in other case with outer backslashes; the value
  // name differs in case as well.
  for (const std::string& key : {Base() + "\\Bethesda Softworks\\Skyrim",
                                 "\\" + Base() + "\\BETHESDA SOFTWORKS\\skyrim\\"}) {
    const TRegistryValue value = SystemRegistry().ReadText(key, "INSTALLED path");
    EXPECT_EQ(value.Status, TRegistryStatus::rsText) << key;
    EXPECT_EQ(value.Text, "C:\\Games\\Skyrim\\") << key;
    EXPECT_EQ(value.Type, static_cast<std::uint32_t>(REG_SZ)) << key;
  }
  EXPECT_EQ(Read("Bethesda Softworks\\Skyrim", "").Text, "unnamed");
  EXPECT_EQ(Read("Unicode", "Path").Text,
            "D:\\Spiele\\Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xF0\x9F\x98\x80");
  const TRegistryValue expand = Read("Expand", "Path");
  EXPECT_EQ(expand.Status, TRegistryStatus::rsText);
  EXPECT_EQ(expand.Text, "%ProgramFiles%\\Game");  // left unexpanded
  // On Windows a registry path is already native and comes back unchanged.
  EXPECT_EQ(SystemRegistry().ToNativePath("C:\\Games\\Skyrim"), "C:\\Games\\Skyrim");
}

TEST_F(Win32RegistryTest, MissingKeysMissingValuesAndOtherTypesAreTold) {
  SetText("Game", "Other", "x");
  // Holds the very value that is missing from Game, so a read that strayed into subkeys would be
  // caught. It also gives the missing key Deeper a parent that exists.
  SetText("Game\\Sub", "Installed Path", "C:\\Wrong");
  SetDword("Types", "Dword", 1);
  SetRawValue("Types", "Binary", REG_BINARY, L"ab");
  SetRawValue("Types", "Multi", REG_MULTI_SZ, std::wstring_view(L"a\0b\0\0", 5));
  // Four units are the 8 bytes a REG_QWORD needs, here the number 1 with its lowest byte first.
  SetRawValue("Types", "Qword", REG_QWORD, std::wstring_view(L"\1\0\0\0", 4));

  EXPECT_EQ(Read("Missing", "Installed Path").Status, TRegistryStatus::rsNoKey);
  EXPECT_EQ(Read("Game\\Sub\\Deeper", "Installed Path").Status, TRegistryStatus::rsNoKey);
  const TRegistryValue noValue = Read("Game", "Installed Path");
  // The key exists and the value does not, which is told apart from a missing key.
  EXPECT_EQ(noValue.Status, TRegistryStatus::rsNoValue);
  EXPECT_EQ(noValue.Text, "");
  for (const auto& [name, typeName] : {std::pair{"Dword", "REG_DWORD"},
                                       {"Binary", "REG_BINARY"},
                                       {"Multi", "REG_MULTI_SZ"},
                                       {"Qword", "REG_QWORD"}}) {
    const TRegistryValue value = Read("Types", name);
    // The data is withheld, but the type is still reported, so a message can name what was found
    // instead of text.
    EXPECT_EQ(value.Status, TRegistryStatus::rsNotText) << name;
    EXPECT_EQ(value.Text, "") << name;
    EXPECT_EQ(RegistryTypeName(value.Type), typeName) << name;
  }
}

// Installers store strings in every shape; Windows programs read each up to its first NUL.
TEST_F(Win32RegistryTest, StringsEndAtTheFirstNul) {
  struct Case {
    std::wstring_view Data;
    std::string Text;
  };
  // Lengths are explicit so that the NULs inside the literals count. The path has 15 characters:
  // 16 adds one terminator, 17 a second, and 23 is the path, a NUL, the six characters of C:\Old
  // and a last NUL. A value of no bytes at all is still text, and empty, not a missing value.
  const std::vector<Case> cases = {
      {std::wstring_view(L"C:\\Games\\Skyrim\0", 16), "C:\\Games\\Skyrim"},
      {std::wstring_view(L"C:\\Games\\Skyrim\0\0", 17), "C:\\Games\\Skyrim"},
      {std::wstring_view(L"C:\\Games\\Skyrim\0C:\\Old\0", 23), "C:\\Games\\Skyrim"},
      {std::wstring_view(L"C:\\Games\\Skyrim", 15), "C:\\Games\\Skyrim"},  // no terminator
      {std::wstring_view(L"\0", 1), ""},
      {std::wstring_view(), ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The index serves as the value name, so the cases share one key without overwriting each
    // other.
    SetRawValue("Strings", std::to_string(i), REG_SZ, cases[i].Data);
    const TRegistryValue value = Read("Strings", std::to_string(i));
    EXPECT_EQ(value.Status, TRegistryStatus::rsText) << "case " << i;
    EXPECT_EQ(value.Text, cases[i].Text) << "case " << i;
  }
}

TEST_F(Win32RegistryTest, ABaseKeyStandsInForTheHive) {
  SetText("SOFTWARE\\Bethesda Softworks\\Skyrim", "Installed Path", "C:\\Games\\Skyrim");
  // With a base key given, paths are resolved below it, so SOFTWARE here is the test's own subkey
  // and not the machine's.
  const TWin32Registry registry("\\" + Base() + "\\");
  EXPECT_EQ(registry.ReadText("\\SOFTWARE\\Bethesda Softworks\\Skyrim\\", "Installed Path").Text,
            "C:\\Games\\Skyrim");
  // An empty path means the base key itself: it exists, so the value is what is missing, not the
  // key.
  EXPECT_EQ(registry.ReadText("", "Installed Path").Status, TRegistryStatus::rsNoValue);
  EXPECT_EQ(registry.ReadText("SOFTWARE\\Missing", "Installed Path").Status,
            TRegistryStatus::rsNoKey);
}

}  // namespace
}  // namespace vesk::platform
