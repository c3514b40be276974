/*
 * Puts on disk the text files and folders by which a Steam library is recognised, so that tests
 * can build one without Steam. The quoted key and value text is joined by hand and paths go in
 * unescaped, so they must not hold quotes or backslashes.
 */
#include "tests/platform/SteamFixture.h"

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace vesk::test {

void WriteLibraryFolders(const fs::path& root, const std::vector<fs::path>& libraries) {
  std::string text = "\"libraryfolders\"\n{\n";
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    // This also creates the library folder itself, so a test that wants a listed library to be
    // absent has to delete it after this call.
    fs::create_directories(libraries[i] / "steamapps");
    text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + libraries[i].string() +
            "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n";
  }
  WriteFileBytes(root / "steamapps" / "libraryfolders.vdf", ToBytes(text + "}\n"));
}

fs::path InstallSteamApp(const fs::path& library, std::uint32_t appId, std::string_view installDir,
                         std::string_view relativeFile) {
  const std::string id = std::to_string(appId);
  WriteFileBytes(library / "steamapps" / ("appmanifest_" + id + ".acf"),
                 ToBytes("\"AppState\"\n{\n\t\"appid\"\t\t\"" + id + "\"\n\t\"installdir\"\t\t\"" +
                         std::string(installDir) + "\"\n\t\"StateFlags\"\t\t\"4\"\n}\n"));
  const fs::path folder = library / "steamapps" / "common" / installDir;
  fs::create_directories(folder);
  // Without a relative file the install folder is still made, but stays empty.
  if (!relativeFile.empty()) WriteFileBytes(folder / relativeFile, ToBytes("TES4"));
  return folder;
}

fs::path ProtonPrefixPath(const fs::path& library, std::uint32_t appId) {
  return library / "steamapps" / "compatdata" / std::to_string(appId) / "pfx";
}

}  // namespace vesk::test
