/*
 * Checks where the Documents and local application data folders are found when there is no Windows
 * to ask. The order runs from the shell folders in the Wine prefix's user.reg, through the
 * prefix's user folder, to the XDG settings and their defaults under the home folder. Each test
 * fills a TPosixEnvironment by hand, lays out a prefix or settings file in a temporary folder, and
 * then constructs TPosixKnownFolders from it.
 */
#include "platform/posix/PosixKnownFolders.h"
#include "tests/platform/WinePrefixFixture.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

class PosixKnownFoldersTest : public test::TempDirTest {
 protected:
  // The XDG fields stay unset, so a test that needs them sets them on its copy.
  TPosixEnvironment Environment() const {
    TPosixEnvironment environment;
    environment.Home = Path("home").string();
    environment.WinePrefix = Path("prefix").string();
    environment.User = "alice";
    return environment;
  }
  // Makes just the user folders, with no Documents or AppData inside, so the answers expected from
  // them don't depend on those subfolders being there.
  void MakeWineUsers(std::initializer_list<const char*> users) {
    for (const char* user : users) fs::create_directories(Path("prefix/drive_c/users") / user);
  }
  std::string Home(std::string_view relative) const { return (Path("home") / relative).string(); }
  std::string WineUser(std::string_view user, std::string_view relative) const {
    return (Path("prefix/drive_c/users") / user / relative).string();
  }
};

TEST_F(PosixKnownFoldersTest, PrefixUserIsUserVariableOrTheOnlyOneBesidesPublic) {
  MakeWineUsers({"Public", "alice", "bob"});
  const TPosixKnownFolders byName(Environment());
  EXPECT_EQ(byName.Documents(), WineUser("alice", "Documents"));
  EXPECT_EQ(byName.LocalAppData(), WineUser("alice", "AppData/Local"));

  // Leaves Public and steamuser. No folder matches the user "alice" any more, and with Public left
  // out of the count steamuser is the single candidate.
  fs::remove_all(Path("prefix/drive_c/users/alice"));
  fs::remove_all(Path("prefix/drive_c/users/bob"));
  MakeWineUsers({"steamuser"});
  const TPosixKnownFolders onlyOne(Environment());
  EXPECT_EQ(onlyOne.Documents(), WineUser("steamuser", "Documents"));
  EXPECT_EQ(onlyOne.LocalAppData(), WineUser("steamuser", "AppData/Local"));
}

// Proton's user is steamuser whatever the Linux user is called; user.reg says so, and its Windows
// paths reach the disk through dosdevices and without regard to case.
TEST_F(PosixKnownFoldersTest, UserRegShellFoldersWinOverTheGuess) {
  // The folder "alice" matches the user name and would be picked without user.reg, so the results
  // below can only come from the registry values.
  MakeWineUsers({"Public", "alice", "steamuser"});
  test::TWinePrefix prefix(Path("prefix"));
  prefix.AddUserKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                    {test::StringValue("Personal", "C:\\users\\steamuser\\Documents"),
                     test::StringValue("Local AppData", "C:\\Users\\STEAMUSER\\AppData\\Local"),
                     test::StringValue("AppData", "C:\\users\\steamuser\\AppData\\Roaming")});
  const std::string driveC = prefix.DriveC().string();
  const TPosixKnownFolders folders(Environment());
  EXPECT_EQ(folders.Documents(), driveC + "/users/steamuser/Documents");
  EXPECT_EQ(folders.LocalAppData(), driveC + "/users/steamuser/AppData/Local");

  test::TWinePrefix onlyDocuments(Path("prefix2"));
  fs::create_directories(Path("prefix2/drive_c/users/alice"));
  // Only Documents is registered here. Each folder is looked up on its own, so the local data
  // folder still comes from the user folder "alice".
  onlyDocuments.AddUserKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           {test::StringValue("Personal", "D:\\Docs")});
  TPosixEnvironment environment = Environment();
  environment.WinePrefix = Path("prefix2").string();
  const TPosixKnownFolders fallback(environment);
  // The drive letter becomes the lower-case entry in dosdevices: "D:\Docs" turns into
  // "dosdevices/d:/Docs".
  EXPECT_EQ(fallback.Documents(), Path("prefix2/dosdevices/d:").string() + "/Docs");
  EXPECT_EQ(fallback.LocalAppData(), Path("prefix2/drive_c/users/alice/AppData/Local").string());
}

TEST_F(PosixKnownFoldersTest, WithoutAPrefixUserTheXdgFoldersServe) {
  MakeWineUsers({"Public", "bob", "carol"});  // neither is $USER, and there is no single one
  const TPosixKnownFolders fallback(Environment());
  EXPECT_EQ(fallback.Documents(), Home("Documents"));
  EXPECT_EQ(fallback.LocalAppData(), Home(".local/share"));

  TPosixEnvironment environment = Environment();
  environment.WinePrefix = Path("no-prefix").string();
  environment.XdgDataHome = Path("data").string();
  // With XdgConfigHome unset the settings are read from .config under the home folder. "$HOME" is
  // replaced by the environment's Home, so "$HOME/My Docs" becomes "home/My Docs" in the temporary
  // folder.
  test::WriteFileBytes(Path("home/.config/user-dirs.dirs"),
                       test::ToBytes("# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                     "XDG_DOCUMENTS_DIR=\"$HOME/My Docs\"\n"));
  const TPosixKnownFolders xdg(environment);
  EXPECT_EQ(xdg.Documents(), Home("My Docs"));
  EXPECT_EQ(xdg.LocalAppData(), Path("data").string());
}

TEST_F(PosixKnownFoldersTest, XdgSettingsThatAreNotAbsoluteAreIgnored) {
  TPosixEnvironment environment = Environment();
  environment.WinePrefix.clear();  // ~/.wine, which does not exist
  // A relative value would depend on the current folder, so the default .local/share under the
  // home folder is expected instead.
  environment.XdgDataHome = "relative/data";
  environment.XdgConfigHome = Path("config").string();
  test::WriteFileBytes(Path("config/user-dirs.dirs"),
                       test::ToBytes("XDG_DOCUMENTS_DIR=\"Documents\"\n"));
  const TPosixKnownFolders folders(environment);
  EXPECT_EQ(folders.Documents(), Home("Documents"));
  EXPECT_EQ(folders.LocalAppData(), Home(".local/share"));
}

// One environment is filled step by step: with nothing set the path is empty, then Home gives its
// .wine folder, and WinePrefix wins although Home is still set.
TEST(PosixEnvironmentTest, WinePrefixVariableWinsOverDotWine) {
  TPosixEnvironment environment;
  EXPECT_EQ(environment.WinePrefixPath(), fs::path());
  environment.Home = "/home/alice";
  EXPECT_EQ(environment.WinePrefixPath(), fs::path("/home/alice/.wine"));
  environment.WinePrefix = "/games/pfx";
  EXPECT_EQ(environment.WinePrefixPath(), fs::path("/games/pfx"));
}

}  // namespace
}  // namespace vesk::platform
