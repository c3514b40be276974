// vesk-archive list <archive> [PATTERN...]: one line "<name>\t<size>" per file, in table order.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/DXGI.h"
#include "cli/Commands.h"
#include "cli/FileError.h"
#include "cli/FileSelection.h"
#include "cli/JsonOutput.h"

namespace vesk::cli {
namespace {

struct TListOptions {
  std::string Archive;
  std::vector<std::string> Patterns;
  bool Json = false;
};

struct TListedFile {
  std::string Name;
  std::uint64_t Size = 0;
  // Empty when PackedFileSize gives no value; ToJson then leaves out the "packedSize" key.
  std::optional<std::uint64_t> PackedSize;
  std::optional<TTextureFacts> Texture;  // texture archives only
};

// Gives facts only if the archive is baFO4dds and the record variant holds a TBSFileFO4 pointer;
// get_if yields null for any other alternative. Without facts the JSON entry has no "texture" key.
std::optional<TTextureFacts> TextureOf(const TBSArchive& archive, TFileRecord record) {
  const auto* texture = std::get_if<const TBSFileFO4*>(&record);
  if (archive.ArchiveType() != baFO4dds || texture == nullptr) return std::nullopt;
  return TextureFacts(**texture);
}

std::vector<TListedFile> ListFiles(const TListOptions& options) {
  TBSArchive archive;
  std::vector<TListedFile> files;
  AboutFile(options.Archive, [&] {
    archive.LoadFromFile(options.Archive);
    // The selection is made after the load because Count needs the archive's table. It sizes the
    // vector for the files that Takes will let through below.
    const TFileSelection selection(options.Patterns);
    files.reserve(selection.Count(archive));
    archive.IterateFiles(
        [&](TBSArchive& a, const std::string& name, TFileRecord record, const TBSFolderTES4*) {
          if (selection.Takes(name))
            files.push_back({name, a.ExtractedFileSize(record), a.PackedFileSize(record),
                             TextureOf(a, record)});
          // False lets the iteration go on to the next file, so the whole table is visited.
          return false;
        });
  });
  return files;
}

void PrintText(const std::vector<TListedFile>& files) {
  // Collects all lines and writes them in one go. With no selected file the string is empty and
  // nothing is printed.
  std::string lines;
  for (const TListedFile& file : files)
    lines.append(file.Name).append(1, '\t').append(std::to_string(file.Size)).append(1, '\n');
  std::cout << lines << std::flush;
}

nlohmann::json ToJson(const std::string& archive, const std::vector<TListedFile>& files) {
  nlohmann::json list = nlohmann::json::array();
  for (const TListedFile& file : files) {
    nlohmann::json entry = {{"name", file.Name}, {"size", file.Size}};
    // A missing key, not a null, tells a script that there is no packed size.
    if (file.PackedSize) entry["packedSize"] = *file.PackedSize;
    if (const auto& t = file.Texture)
      entry["texture"] = {{"width", t->Width},           {"height", t->Height},
                          {"mips", t->NumMips},          {"dxgiFormat", t->DXGIFormat},
                          {"formatName", t->FormatName}, {"cubeMap", t->CubeMap}};
    list.push_back(std::move(entry));
  }
  // The "files" key is present even when nothing was selected, then as an empty array.
  return {{"archive", archive}, {"files", std::move(list)}};
}

}  // namespace

void AddListCommand(CLI::App& app) {
  auto options = std::make_shared<TListOptions>();
  CLI::App* list = app.add_subcommand("list", "List the files of an archive with their sizes");
  list->add_option("archive", options->Archive, "Archive to read")->required();
  AddPatternsOption(*list, options->Patterns);
  AddJsonFlag(*list, options->Json);
  list->callback([options] {
    // The list is complete before the first output, so an archive that fails to load leaves no
    // partial listing or JSON on stdout.
    const std::vector<TListedFile> files = ListFiles(*options);
    if (options->Json)
      PrintJson(ToJson(options->Archive, files));
    else
      PrintText(files);
  });
}

}  // namespace vesk::cli
