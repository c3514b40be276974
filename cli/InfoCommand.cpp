// vesk-archive info <archive>: what kind of archive it is and its header values.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "archive/BSArchive.h"
#include "cli/Commands.h"
#include "cli/FileError.h"

namespace vesk::cli {
namespace {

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
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  auto archivePath = std::make_shared<std::string>();
  CLI::App* info =
      app.add_subcommand("info", "Show the kind, version, flags and file count of an archive");
  info->add_option("archive", *archivePath, "Archive to read")->required();
  info->callback([archivePath] {
    TBSArchive archive;
    AboutFile(*archivePath, [&] { archive.LoadFromFile(*archivePath); });
    std::cout << "Kind: " << KindName(archive.ArchiveType()) << '\n'
              << "Format: " << archive.FormatName() << '\n'
              << "Version: " << archive.Version() << '\n'
              << "Archive flags: " << Hex(archive.ArchiveFlags()) << '\n'
              << "File flags: " << Hex(archive.FileFlags()) << '\n'
              << "Files: " << archive.FileCount() << '\n';
  });
}

}  // namespace vesk::cli
