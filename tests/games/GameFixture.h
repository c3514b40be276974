#pragma once
// Games detected through a Wine prefix built in the test's folder, with documents and local
// application-data folders of the test's own.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "games/BethesdaGame.h"
#include "platform/posix/WineRegistry.h"
#include "tests/platform/WinePrefixFixture.h"
#include "tests/support/TestSupport.h"

namespace vesk::test {

class TFixedFolders final : public platform::IKnownFolders {
 public:
  TFixedFolders(std::string documents, std::string localAppData)
      : fDocuments(std::move(documents)), fLocalAppData(std::move(localAppData)) {}
  std::string Documents() const override { return fDocuments; }
  std::string LocalAppData() const override { return fLocalAppData; }

 private:
  std::string fDocuments;
  std::string fLocalAppData;
};

inline constexpr std::string_view kPublisherKey = "Software\\Bethesda Softworks\\";
inline constexpr std::string_view kRedirectedPublisherKey =
    "Software\\Wow6432Node\\Bethesda Softworks\\";
inline constexpr std::string_view kRedirectedUninstallKey =
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

class GameTest : public TempDirTest {
 protected:
  void SetUp() override;

  // The prefix of the test; a test with several cases may start a fresh one per case.
  TWinePrefix& Prefix() { return *fPrefix; }
  void NewPrefix(std::string_view folder);

  // Puts the master file into C:\Games\<folder>\Data of the prefix and returns the Windows path
  // of the game's root, as an installer would register it.
  std::string InstallGame(std::string_view folder, std::string_view master);
  // The native path the prefix gives "C:\<relative>" (relative with "/").
  std::string DriveC(std::string_view relative) const;

  // Reads the prefix's registry as it is now: call it after the keys are in place.
  games::TGameEnvironment Environment();

  std::string Documents() const { return fFolders->Documents(); }
  std::string LocalAppData() const { return fFolders->LocalAppData(); }

 private:
  std::unique_ptr<TWinePrefix> fPrefix;
  std::unique_ptr<TFixedFolders> fFolders;
  std::vector<std::unique_ptr<platform::TWineRegistry>> fRegistries;  // games keep pointers
};

}  // namespace vesk::test
