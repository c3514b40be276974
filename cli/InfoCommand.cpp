// vesk-archive info <archive>: what kind of archive it is and its header values; with --json the
// flags are numbers.
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "archive/BSArchive.h"
#include "archive/DXGI.h"
#include "cli/Commands.h"
#include "cli/FileError.h"
#include "cli/JsonOutput.h"

namespace vesk::cli {
namespace {

// A type without a case of its own, baNone included, comes out as "baNone". Both output forms use
// these strings, so changing one changes the "kind" that --json prints.
const char* KindName(TBSArchiveType type) {
  switch (type) {
    case baTES3:
      return "baTES3";
    case baTES4:
      return "baTES4";
    case baFO3:
      return "baFO3";
    case baSSE:
      return "baSSE";
    case baFO4:
      return "baFO4";
    case baFO4dds:
      return "baFO4dds";
    default:
      return "baNone";
  }
}

std::string Hex(std::uint32_t value) {
  // Eleven characters hold "0x", eight digits and the terminating null. The value is padded, so
  // 0x103 becomes 0x00000103.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// How many textures of a texture archive are stored in each DXGI format, by format number.
std::map<std::uint8_t, std::size_t> TexturesByFormat(const TBSArchive& archive) {
  // Stays empty for any kind but baFO4dds, so PrintText can loop over the result without checking
  // the kind. The map also keeps the formats in ascending number order in both outputs.
  std::map<std::uint8_t, std::size_t> counts;
  if (archive.ArchiveType() == baFO4dds)
    for (const TBSFileFO4& record : archive.FilesFO4()) ++counts[record.DXGIFormat];
  return counts;
}

void PrintText(const TBSArchive& archive) {
  std::cout << "Kind: " << KindName(archive.ArchiveType()) << '\n'
            << "Format: " << archive.FormatName() << '\n'
            << "Version: " << archive.Version() << '\n'
            << "Archive flags: " << Hex(archive.ArchiveFlags()) << '\n'
            << "File flags: " << Hex(archive.FileFlags()) << '\n'
            << "Files: " << archive.FileCount() << '\n';
  // The format is a std::uint8_t, which a stream would write as a character: 98 would appear as
  // "b". The int conversion prints the number.
  for (const auto& [format, count] : TexturesByFormat(archive))
    std::cout << "Textures in " << DXGIName(format) << " (" << int{format} << "): " << count
              << '\n';
}

nlohmann::json ToJson(const std::string& path, const TBSArchive& archive) {
  nlohmann::json document = {{"archive", path},
                             {"kind", KindName(archive.ArchiveType())},
                             {"format", archive.FormatName()},
                             {"version", archive.Version()},
                             {"archiveFlags", archive.ArchiveFlags()},
                             {"fileFlags", archive.FileFlags()},
                             {"files", archive.FileCount()}};
  // "textureFormats" exists only for texture archives; for the other kinds the key is absent,
  // neither null nor an empty array.
  if (archive.ArchiveType() != baFO4dds) return document;
  nlohmann::json formats = nlohmann::json::array();
  for (const auto& [format, count] : TexturesByFormat(archive))
    formats.push_back(
        {{"dxgiFormat", format}, {"formatName", DXGIName(format)}, {"textures", count}});
  document["textureFormats"] = std::move(formats);
  return document;
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  // CLI11 keeps references to these values and runs the callback after this function has returned.
  // The callback's copies of the shared pointers keep both values alive until then.
  auto archivePath = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  CLI::App* info =
      app.add_subcommand("info", "Show the kind, version, flags and file count of an archive");
  info->add_option("archive", *archivePath, "Archive to read")->required();
  AddJsonFlag(*info, *json);
  info->callback([archivePath, json] {
    TBSArchive archive;
    AboutFile(*archivePath, [&] { archive.LoadFromFile(*archivePath); });
    if (*json)
      PrintJson(ToJson(*archivePath, archive));
    else
      PrintText(archive);
  });
}

}  // namespace vesk::cli
