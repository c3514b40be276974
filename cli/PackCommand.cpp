// vesk-archive pack <folder> <archive> --format ... : every file below the folder into one archive.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "cli/Commands.h"
#include "platform/File.h"
#include "platform/Paths.h"

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;

struct TPackOptions {
  std::string Folder;
  std::string Archive;
  TBSArchiveType Format = baNone;
  bool Compress = false;
};

struct TPackSummary {
  std::size_t Files = 0;
  std::uintmax_t BytesIn = 0;
  std::uintmax_t BytesOut = 0;
};

const std::map<std::string, TBSArchiveType> kFormats = {
    {"oblivion", baTES4}, {"fo3", baFO3}, {"sse", baSSE}};

// Paths of every regular file below the folder, in a stable order (by relative path).
std::vector<std::string> ListFilesBelow(const fs::path& folder) {
  if (!fs::is_directory(folder))
    throw std::runtime_error("Not a folder: " + platform::FromFsPath(folder));
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(platform::FromFsPath(entry.path()));
  if (files.empty()) throw std::runtime_error("No files to pack below " + platform::FromFsPath(folder));
  std::sort(files.begin(), files.end());
  return files;
}

std::string ArchiveName(const std::string& root, const std::string& file) {
  std::string name = file.substr(root.size() + 1);
  std::replace(name.begin(), name.end(), platform::kPathSeparator, '\\');
  return name;
}

TPackSummary Pack(const TPackOptions& options) {
  const std::string root = platform::FromFsPath(platform::ToFsPath(options.Folder).lexically_normal());
  const std::string rootNoSlash = root.size() > 1 && root.back() == platform::kPathSeparator ? root.substr(0, root.size() - 1) : root;
  const std::vector<std::string> files = ListFilesBelow(platform::ToFsPath(rootNoSlash));
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const std::string& file : files) names.push_back(ArchiveName(rootNoSlash, file));

  TBSArchive archive;
  archive.SetCompress(options.Compress);
  archive.CreateArchive(options.Archive, options.Format, names);
  TPackSummary summary;
  for (const std::string& file : files) {
    archive.AddFile(rootNoSlash, file);
    summary.BytesIn += fs::file_size(platform::ToFsPath(file));
  }
  archive.Save();
  summary.Files = files.size();
  summary.BytesOut = fs::file_size(platform::ToFsPath(options.Archive));
  return summary;
}

}  // namespace

void AddPackCommand(CLI::App& app) {
  auto options = std::make_shared<TPackOptions>();
  CLI::App* pack = app.add_subcommand("pack", "Pack every file below a folder into one archive");
  pack->add_option("folder", options->Folder, "Folder whose files are packed")->required();
  pack->add_option("archive", options->Archive, "Archive file to write")->required();
  pack->add_option("--format", options->Format, "Archive kind")
      ->required()
      ->transform(CLI::CheckedTransformer(kFormats, CLI::ignore_case));
  pack->add_flag("--compress", options->Compress, "Compress file data");
  pack->callback([options] {
    const TPackSummary summary = Pack(*options);
    std::cout << "Packed " << summary.Files << " files: " << summary.BytesIn << " bytes in, "
              << summary.BytesOut << " bytes out\n";
  });
}

}  // namespace vesk::cli
