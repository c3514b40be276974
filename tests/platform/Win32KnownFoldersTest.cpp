/*
 * Compares the Documents and local application data folders the system reports with what the
 * running user's Windows session shows: they must exist, be absolute, differ, and agree with the
 * environment.
 */
#include <windows.h>

#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/win32/WideString.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

// On success the length excludes the terminator. It is 0 for a missing variable and the needed
// size for one that does not fit, so a result of 300 against MAX_PATH (260) gives an empty string,
// as a missing one does.
std::string Environment(const wchar_t* name) {
  std::wstring value(MAX_PATH, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), MAX_PATH);
  value.resize(length < MAX_PATH ? length : 0);
  return WideToUtf8(value);
}

TEST(Win32KnownFoldersTest, DocumentsAndLocalAppDataAreTheUsersOwnFolders) {
  const IKnownFolders& folders = SystemKnownFolders();
  for (const std::string& folder : {folders.Documents(), folders.LocalAppData()}) {
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(IsRootedPath(folder)) << folder;
    EXPECT_TRUE(fs::is_directory(ToFsPath(folder))) << folder;
  }
  EXPECT_NE(folders.Documents(), folders.LocalAppData());
  // Windows hands every program the same folder through the environment.
  EXPECT_EQ(folders.LocalAppData(), Environment(L"LOCALAPPDATA"));
  // Holds only if Documents() comes without a trailing backslash.
  EXPECT_EQ(JoinPath(folders.Documents(), "My Games"), folders.Documents() + "\\My Games");
}

}  // namespace
}  // namespace vesk::platform
