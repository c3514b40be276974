// vesk-archive pack <folder> <archive> --format ... : every file below the folder into one archive.
#include <tbb/task_arena.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/DDS.h"
#include "archive/ParallelFor.h"
#include "cli/Commands.h"
#include "pipeline/ArchiveSizeWarning.h"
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
  bool Share = false;
  unsigned Threads = 1;
};

struct TPackSummary {
  std::size_t Files = 0;
  std::uintmax_t BytesIn = 0;
  std::uintmax_t BytesOut = 0;
};

const std::map<std::string, TBSArchiveType> kFormats = {
    {"morrowind", baTES3}, {"oblivion", baTES4}, {"fo3", baFO3},
    {"sse", baSSE},        {"fo4", baFO4},       {"fo4dds", baFO4dds}};

// Paths of every regular file below the folder, in a stable order (by relative path).
std::vector<std::string> ListFilesBelow(const fs::path& folder) {
  if (!fs::is_directory(folder))
    throw std::runtime_error("Not a folder: " + platform::FromFsPath(folder));
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(platform::FromFsPath(entry.path()));
  if (files.empty())
    throw std::runtime_error("No files to pack below " + platform::FromFsPath(folder));
  std::sort(files.begin(), files.end());
  return files;
}

std::string ArchiveName(const std::string& root, const std::string& file) {
  std::string name = file.substr(root.size() + 1);
  std::replace(name.begin(), name.end(), platform::kPathSeparator, '\\');
  return name;
}

void CheckTexturesOnly(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    std::string extension = platform::ToFsPath(file).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".dds")
      throw std::runtime_error("Only .dds files can go into a texture archive: " + file);
  }
}

// One file after another, or in parallel through the archive's lock.
void AddFiles(TBSArchive& archive, const std::string& root, const std::vector<std::string>& files,
              unsigned threads) {
  if (threads <= 1) {
    for (const std::string& file : files) archive.AddFile(root, file);
    return;
  }
  archive.Sync = std::make_shared<TMutexSync>();
  tbb::task_arena arena(static_cast<int>(threads));
  arena.execute([&] {
    ParallelFor(files.size(), [&](std::size_t i) {
      archive.AddFile(root, files[i]);
      return false;
    });
  });
}

TPackSummary Pack(const TPackOptions& options) {
  const std::string root =
      platform::FromFsPath(platform::ToFsPath(options.Folder).lexically_normal());
  const std::string rootNoSlash = root.size() > 1 && root.back() == platform::kPathSeparator
                                      ? root.substr(0, root.size() - 1)
                                      : root;
  const std::vector<std::string> files = ListFilesBelow(platform::ToFsPath(rootNoSlash));
  const bool textures = options.Format == baFO4dds;
  if (textures) CheckTexturesOnly(files);
  // The texture callback reads every listed file, so that list holds the full paths.
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const std::string& file : files)
    names.push_back(textures ? file : ArchiveName(rootNoSlash, file));

  TBSArchive archive;
  archive.SetCompress(options.Compress);
  archive.SetShareData(options.Share);
  if (textures) archive.SetDDSInfoProc(GetDDSInfo);
  archive.CreateArchive(options.Archive, options.Format, names);
  AddFiles(archive, rootNoSlash, files, options.Threads);
  archive.Save();

  TPackSummary summary;
  summary.Files = files.size();
  for (const std::string& file : files) summary.BytesIn += fs::file_size(platform::ToFsPath(file));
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
  pack->add_flag("--share", options->Share, "Store identical contents once");
  pack->add_option("--threads", options->Threads, "Threads adding files (default 1)")
      ->check(CLI::Range(1u, 256u));
  pack->callback([options] {
    const TPackSummary summary = Pack(*options);
    std::cout << "Packed " << summary.Files << " files: " << summary.BytesIn << " bytes in, "
              << summary.BytesOut << " bytes out\n";
    pipeline::PrintArchiveSizeWarning(std::cerr, options->Archive, options->Format);
  });
}

}  // namespace vesk::cli
