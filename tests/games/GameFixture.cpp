/*
 * Provides the user folders, registry and installed games that the detection tests read. SetUp()
 * creates the folder provider and then the place for the keys; InstallGame() and SetMachineText()
 * fill it, and Environment() lends out raw pointers that are valid only while the fixture lives.
 */
#include "tests/games/GameFixture.h"

#include "platform/Paths.h"

namespace vesk::test {

void GameTest::SetUp() {
  GameTestBase::SetUp();
  // A skip in the base class only returns from the base's SetUp(), so this one has to stop by
  // itself.
  if (IsSkipped()) return;
  fFolders = std::make_unique<TFixedFolders>(Path("user/Documents").string(),
                                             Path("user/AppData/Local").string());
#ifdef _WIN32
  fRegistry = std::make_unique<platform::TWin32Registry>(Base());
#else
  NewPrefix("prefix");
#endif
}

std::string GameTest::InstallGame(std::string_view folder, std::string_view master) {
  WriteFileBytes(InstalledData(folder) / platform::ToFsPath(master), ToBytes("TES4"));
#ifdef _WIN32
  return platform::FromFsPath(GamesFolder() / platform::ToFsPath(folder));
#else
  return "C:\\Games\\" + std::string(folder);
#endif
}

std::filesystem::path GameTest::InstalledData(std::string_view folder) const {
  return GamesFolder() / platform::ToFsPath(folder) / "Data";
}

#ifdef _WIN32

std::filesystem::path GameTest::GamesFolder() const {
  return Dir() / "Games";
}

void GameTest::SetMachineText(std::string_view key, std::string_view name, std::string_view text) {
  SetText(key, name, text);
}

games::TGameEnvironment GameTest::Environment() {
  return {fRegistry.get(), fFolders.get()};
}

#else

void GameTest::NewPrefix(std::string_view folder) {
  // Destroys the previous TWinePrefix object, so a reference taken from Prefix() earlier must not
  // be used afterwards.
  fPrefix = std::make_unique<TWinePrefix>(Path(folder));
}

std::string GameTest::DriveC(std::string_view relative) const {
  return (fPrefix->DriveC() / relative).string();
}

std::filesystem::path GameTest::GamesFolder() const {
  return fPrefix->DriveC() / "Games";
}

void GameTest::SetMachineText(std::string_view key, std::string_view name, std::string_view text) {
  fPrefix->AddKey(key, {StringValue(name, text)});
}

games::TGameEnvironment GameTest::Environment() {
  // Earlier registries are kept, because games built from them may still point there. The vector
  // may grow freely: it moves the unique_ptrs, not the registries.
  fRegistries.push_back(std::make_unique<platform::TWineRegistry>(fPrefix->Root()));
  return {fRegistries.back().get(), fFolders.get()};
}

#endif

}  // namespace vesk::test
