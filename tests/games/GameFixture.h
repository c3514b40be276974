#pragma once
// Games detected through registry keys of the test's own, with documents and local
// application-data folders of the test's own. On Windows the keys lie below a key of the test in
// the machine's registry; elsewhere in a Wine prefix built in the test's folder.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "games/BethesdaGame.h"
#include "tests/support/TestSupport.h"
#ifdef _WIN32
#include "platform/win32/RegistryWin32.h"
#include "tests/platform/Win32RegistryFixture.h"
#else
#include "platform/posix/WineRegistry.h"
#include "tests/platform/WinePrefixFixture.h"
#endif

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

#ifdef _WIN32
using GameTestBase = RegistryKeysTest;
#else
using GameTestBase = TempDirTest;
#endif

class GameTest : public GameTestBase {
 protected:
  void SetUp() override;

#ifndef _WIN32
  // The prefix of the test; a test with several cases may start a fresh one per case.
  TWinePrefix& Prefix() {
    return *fPrefix;
  }
  void NewPrefix(std::string_view folder);
  // The native path the prefix gives "C:\<relative>" (relative with "/").
  std::string DriveC(std::string_view relative) const;
#endif

  // Puts the master file into Games\<folder>\Data (of the prefix's drive C: where there is a
  // prefix) and returns the Windows path of the game's root, as an installer would register it.
  std::string InstallGame(std::string_view folder, std::string_view master);
  // The data folder of a game InstallGame put there, as this system names it.
  std::filesystem::path InstalledData(std::string_view folder) const;
  // Stores a text value in a key of the local-machine hive ("Software\Vendor\Game").
  void SetMachineText(std::string_view key, std::string_view name, std::string_view text);

  // Reads the registry as it is now: call it after the keys are in place.
  games::TGameEnvironment Environment();

  std::string Documents() const {
    return fFolders->Documents();
  }
  std::string LocalAppData() const {
    return fFolders->LocalAppData();
  }

 private:
  std::filesystem::path GamesFolder() const;

  std::unique_ptr<TFixedFolders> fFolders;
#ifdef _WIN32
  std::unique_ptr<platform::TWin32Registry> fRegistry;
#else
  std::unique_ptr<TWinePrefix> fPrefix;
  std::vector<std::unique_ptr<platform::TWineRegistry> > fRegistries;  // games keep pointers
#endif
};

}  // namespace vesk::test
