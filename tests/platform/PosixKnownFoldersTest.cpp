#include "platform/posix/PosixKnownFolders.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

class PosixKnownFoldersTest : public test::TempDirTest {
 protected:
  TPosixEnvironment Environment() const {
    TPosixEnvironment environment;
    environment.Home = Path("home").string();
    environment.WinePrefix = Path("prefix").string();
    environment.User = "alice";
    return environment;
  }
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

  fs::remove_all(Path("prefix/drive_c/users/alice"));
  fs::remove_all(Path("prefix/drive_c/users/bob"));
  MakeWineUsers({"steamuser"});
  const TPosixKnownFolders onlyOne(Environment());
  EXPECT_EQ(onlyOne.Documents(), WineUser("steamuser", "Documents"));
  EXPECT_EQ(onlyOne.LocalAppData(), WineUser("steamuser", "AppData/Local"));
}

TEST_F(PosixKnownFoldersTest, WithoutAPrefixUserTheXdgFoldersServe) {
  MakeWineUsers({"Public", "bob", "carol"});  // neither is $USER, and there is no single one
  const TPosixKnownFolders fallback(Environment());
  EXPECT_EQ(fallback.Documents(), Home("Documents"));
  EXPECT_EQ(fallback.LocalAppData(), Home(".local/share"));

  TPosixEnvironment environment = Environment();
  environment.WinePrefix = Path("no-prefix").string();
  environment.XdgDataHome = Path("data").string();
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
  environment.XdgDataHome = "relative/data";
  environment.XdgConfigHome = Path("config").string();
  test::WriteFileBytes(Path("config/user-dirs.dirs"),
                       test::ToBytes("XDG_DOCUMENTS_DIR=\"Documents\"\n"));
  const TPosixKnownFolders folders(environment);
  EXPECT_EQ(folders.Documents(), Home("Documents"));
  EXPECT_EQ(folders.LocalAppData(), Home(".local/share"));
}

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
