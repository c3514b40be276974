#include "cli/PackInput.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "archive/BSArchive.h"
#include "archive/RelativeName.h"
#include "platform/FolderEntries.h"
#include "platform/Paths.h"

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;

// Files and links to files; links to folders are not followed.
void AddFilesBelow(const std::string& root, const fs::path& folder, std::vector<TPackFile>& files) {
  std::error_code error;
  const std::vector<platform::TFolderEntry> entries = platform::ReadFolder(folder, error);
  if (error) throw fs::filesystem_error("cannot read folder", folder, error);
  for (const platform::TFolderEntry& entry : entries) {
    if (entry.IsFolder && !entry.IsLink) AddFilesBelow(root, entry.Path, files);
    if (!entry.IsFile) continue;
    std::string path = platform::FromFsPath(entry.Path);
    std::string name = RelativeArchiveName(root, path);
    files.push_back({std::move(path), std::move(name), entry.Size});
  }
}

std::vector<TPackFile> ListFilesBelow(const std::string& root) {
  const fs::path folder = platform::ToFsPath(root);
  if (!fs::is_directory(folder)) throw std::runtime_error("Not a folder: " + root);
  std::vector<TPackFile> files;
  AddFilesBelow(root, folder, files);
  std::sort(files.begin(), files.end(),
            [](const TPackFile& a, const TPackFile& b) { return a.Path < b.Path; });
  return files;
}

struct TOutputFile {
  fs::path Path;
  std::uintmax_t Size;
};

// The archive and its temporary file, as far as they exist now.
std::vector<TOutputFile> ExistingOutputFiles(const std::string& archive) {
  std::vector<TOutputFile> outputs;
  for (const fs::path& path : {platform::ToFsPath(archive), WritingPathFor(archive)}) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error) outputs.push_back({path, size});
  }
  return outputs;
}

// Compared as files on disk, not by spelling: "./mod/../mod/x.bsa" and links to it are the same.
bool IsOutputFile(const TPackFile& file, const std::vector<TOutputFile>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(), [&](const TOutputFile& output) {
    std::error_code error;
    return file.Size == output.Size &&
           fs::equivalent(platform::ToFsPath(file.Path), output.Path, error);
  });
}

void LeaveOutOutputFiles(std::vector<TPackFile>& files, const std::string& archive) {
  const std::vector<TOutputFile> outputs = ExistingOutputFiles(archive);
  if (outputs.empty()) return;
  std::erase_if(files, [&](const TPackFile& file) {
    if (!IsOutputFile(file, outputs)) return false;
    std::cerr << "Skipped the output archive inside the packed folder: " << file.Path << '\n';
    return true;
  });
}

}  // namespace

TPackInput ListPackInput(const std::string& folder, const std::string& archive) {
  TPackInput input;
  input.Root = platform::FromFsPath(platform::ToFsPath(folder).lexically_normal());
  input.Files = ListFilesBelow(input.Root);
  LeaveOutOutputFiles(input.Files, archive);
  if (input.Files.empty()) throw std::runtime_error("No files to pack below " + input.Root);
  return input;
}

}  // namespace vesk::cli
