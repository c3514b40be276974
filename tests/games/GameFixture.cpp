#include "tests/games/GameFixture.h"

namespace vesk::test {

void GameTest::SetUp() {
  TempDirTest::SetUp();
  fFolders = std::make_unique<TFixedFolders>(Path("user/Documents").string(),
                                             Path("user/AppData/Local").string());
  NewPrefix("prefix");
}

void GameTest::NewPrefix(std::string_view folder) {
  fPrefix = std::make_unique<TWinePrefix>(Path(folder));
}

std::string GameTest::InstallGame(std::string_view folder, std::string_view master) {
  WriteFileBytes(Prefix().DriveC() / "Games" / folder / "Data" / master, ToBytes("TES4"));
  return "C:\\Games\\" + std::string(folder);
}

std::string GameTest::DriveC(std::string_view relative) const {
  return (fPrefix->DriveC() / relative).string();
}

games::TGameEnvironment GameTest::Environment() {
  fRegistries.push_back(std::make_unique<platform::TWineRegistry>(fPrefix->Root()));
  return {fRegistries.back().get(), fFolders.get()};
}

}  // namespace vesk::test
