#include "cli/PackInput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <tuple>

#include "archive/BSArchive.h"
#include "archive/RelativeName.h"
#include "cli/FileError.h"
#include "cli/FileList.h"
#include "platform/AsciiCase.h"
#include "platform/FileIdentity.h"
#include "platform/FileOperations.h"
#include "platform/FolderEntries.h"
#include "platform/Paths.h"
#include "platform/TemporaryFile.h"

namespace vesk::cli {
namespace {

namespace fs = std::filesystem;

void CheckFolder(const std::string& root) {
  if (!platform::FolderExists(platform::ToFsPath(root)))
    throw std::runtime_error("Not a folder: " + root);
}

TPackFile PackFile(const std::string& root, const fs::path& path, std::uintmax_t size) {
  std::string utf8 = platform::FromFsPath(path);
  std::string name = RelativeArchiveName(root, utf8);
  return {std::move(utf8), std::move(name), size};
}

// By path: the order that makes the archive the same however the files were found.
void SortByPath(std::vector<TPackFile>& files) {
  std::sort(files.begin(), files.end(),
            [](const TPackFile& a, const TPackFile& b) { return a.Path < b.Path; });
}

// Files and links to files; links to folders are not followed.
void AddFilesBelow(const std::string& root, const fs::path& folder, std::vector<TPackFile>& files) {
  std::error_code error;
  const std::vector<platform::TFolderEntry> entries = platform::ReadFolder(folder, error);
  if (error) throw fs::filesystem_error("cannot read folder", folder, error);
  for (const platform::TFolderEntry& entry : entries) {
    if (entry.IsFolder && !entry.IsLink) AddFilesBelow(root, entry.Path, files);
    if (entry.IsFile) files.push_back(PackFile(root, entry.Path, entry.Size));
  }
}

std::vector<TPackFile> ListFilesBelow(const std::string& root) {
  CheckFolder(root);
  std::vector<TPackFile> files;
  AddFilesBelow(root, platform::ToFsPath(root), files);
  SortByPath(files);
  return files;
}

std::string ReadAll(std::istream& in) {
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("Cannot read the file list");
  return text;
}

std::string ReadListText(const std::string& list) {
  if (list == "-") return ReadAll(std::cin);
  std::ifstream in(platform::ToFsPath(list), std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open the file list " + list);
  return AboutFile(list, [&] { return ReadAll(in); });
}

// The refusals name the line, as those of the listed files do.
std::vector<TListedName> ReadList(const std::string& list) {
  TFileList parsed = ParseFileList(ReadListText(list));
  if (!parsed.Error.empty()) throw std::runtime_error(parsed.Error);
  return std::move(parsed.Names);
}

// Whether `path` lies below `root`, both canonical, compared part by part.
bool IsBelow(const fs::path& path, const fs::path& root) {
  auto part = path.begin();
  for (auto rootPart = root.begin(); rootPart != root.end(); ++rootPart, ++part)
    if (part == path.end() || *part != *rootPart) return false;
  return true;
}

struct TListedFile {
  TPackFile File;
  // The same file under the same stored name: the archives lower 'A'-'Z' in names.
  std::tuple<std::uint64_t, std::uint64_t, std::string> Key;
};

// A folder walk never follows a folder link out of the folder, so a listed file may not either;
// the file itself may be a link, as in the walk.
TListedFile ListedFile(const std::string& root, const fs::path& canonicalRoot,
                       const TListedName& line) {
  const auto describe = [&](const char* what) {
    return std::runtime_error(std::string(what) + " (line " + std::to_string(line.Line) +
                              "): " + line.Text);
  };
  const fs::path path = platform::ToFsPath(root) / platform::ToFsPath(line.Name);
  const platform::TPathKind kind = platform::PathKind(path);
  if (kind == platform::TPathKind::pkNone) throw describe("Listed file does not exist");
  if (kind != platform::TPathKind::pkFile) throw describe("Listed path is not a file");
  std::error_code error;
  if (!IsBelow(platform::CanonicalPath(path.parent_path(), error), canonicalRoot))
    throw describe("Listed file lies outside the folder");
  const std::optional<platform::TFileIdentity> identity = platform::FileIdentityOf(path, error);
  if (!identity) throw describe("Listed file does not exist");
  const std::uintmax_t size = platform::FileSize(path, error);
  if (error) throw fs::filesystem_error("cannot read the size of", path, error);
  TPackFile file = PackFile(root, path, size);
  std::string folded = platform::LowerAscii(file.Name);
  return {std::move(file), {identity->Device, identity->Index, std::move(folded)}};
}

// A file listed twice, in any spelling ("./a", "A" where letter case does not matter), is packed
// once, as from the folder; two names of one file (links) stay two files, as in the walk.
std::vector<TPackFile> WithoutRepeats(std::vector<TListedFile> listed) {
  std::sort(listed.begin(), listed.end(), [](const TListedFile& a, const TListedFile& b) {
    return a.Key != b.Key ? a.Key < b.Key : a.File.Path < b.File.Path;
  });
  listed.erase(
      std::unique(listed.begin(), listed.end(),
                  [](const TListedFile& a, const TListedFile& b) { return a.Key == b.Key; }),
      listed.end());
  std::vector<TPackFile> files;
  files.reserve(listed.size());
  for (TListedFile& f : listed) files.push_back(std::move(f.File));
  SortByPath(files);
  return files;
}

struct TOutputFile {
  fs::path Path;
  std::uintmax_t Size;
};

// The archive and the temporary files that writers of it left (an interrupted run's), as far as
// they exist now.
std::vector<TOutputFile> ExistingOutputFiles(const std::string& archive) {
  const fs::path path = platform::ToFsPath(archive);
  std::vector<TOutputFile> outputs;
  std::error_code error;
  const std::uintmax_t size = platform::FileSize(path, error);
  if (!error) outputs.push_back({path, size});
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  for (const platform::TFolderEntry& entry : platform::ReadFolder(folder, error))
    if (entry.IsFile && !entry.IsLink && platform::IsTemporaryNameFor(entry.Path, path))
      outputs.push_back({entry.Path, entry.Size});
  return outputs;
}

// Compared as files on disk, not by spelling: "./mod/../mod/x.bsa" and links to it are the same.
bool IsOutputFile(const TPackFile& file, const std::vector<TOutputFile>& outputs) {
  return std::any_of(outputs.begin(), outputs.end(), [&](const TOutputFile& output) {
    if (file.Size != output.Size) return false;
    std::error_code error;
    const auto identity = platform::FileIdentityOf(platform::ToFsPath(file.Path), error);
    return identity && identity == platform::FileIdentityOf(output.Path, error);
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

std::string NormalRoot(const std::string& folder) {
  return platform::FromFsPath(platform::ToFsPath(folder).lexically_normal());
}

TPackInput Finished(TPackInput input, const std::string& archive) {
  LeaveOutOutputFiles(input.Files, archive);
  if (input.Files.empty()) throw std::runtime_error("No files to pack below " + input.Root);
  return input;
}

}  // namespace

TPackInput ListPackInput(const std::string& folder, const std::string& archive) {
  TPackInput input;
  input.Root = NormalRoot(folder);
  input.Files = ListFilesBelow(input.Root);
  return Finished(std::move(input), archive);
}

TPackInput ListPackInputFrom(const std::string& folder, const std::string& list,
                             const std::string& archive) {
  TPackInput input;
  input.Root = NormalRoot(folder);
  CheckFolder(input.Root);
  std::error_code error;
  const fs::path canonicalRoot = platform::CanonicalPath(platform::ToFsPath(input.Root), error);
  if (error) throw fs::filesystem_error("cannot resolve", platform::ToFsPath(input.Root), error);
  std::vector<TListedFile> listed;
  for (const TListedName& line : ReadList(list))
    listed.push_back(ListedFile(input.Root, canonicalRoot, line));
  input.Files = WithoutRepeats(std::move(listed));
  return Finished(std::move(input), archive);
}

}  // namespace vesk::cli
