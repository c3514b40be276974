#pragma once
// Steam roots and libraries inside a test's folder, as Steam lays them out on Linux.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::test {

// Makes <root>/steamapps and writes its libraryfolders.vdf listing the libraries (in today's form,
// each in a numbered block with its "path"). Libraries get their steamapps folder too.
void WriteLibraryFolders(const std::filesystem::path& root,
                         const std::vector<std::filesystem::path>& libraries);

// Writes <library>/steamapps/appmanifest_<appId>.acf with that installdir and puts the file
// `relativeFile` (with "/") into steamapps/common/<installDir>; returns the install folder.
std::filesystem::path InstallSteamApp(const std::filesystem::path& library, std::uint32_t appId,
                                      std::string_view installDir,
                                      std::string_view relativeFile = "");

// The Proton prefix Steam gives the app in that library.
std::filesystem::path ProtonPrefixPath(const std::filesystem::path& library, std::uint32_t appId);

}  // namespace vesk::test
