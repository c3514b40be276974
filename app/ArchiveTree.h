#pragma once
// The folders and files of one loaded archive as the archive browser shows them: one node per
// folder, the files as plain entries that point into the archive's own tables (no copy of a
// name), a filter and a sort order that decide which children each folder shows and in which
// order. Nothing here is per-file Qt: 100,000 files cost a few megabytes beside the tables.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/ExtractToFolder.h"

namespace vesk::app {

enum class TCompression : std::uint8_t { cmNone, cmZLib, cmLZ4 };
const char* CompressionName(TCompression compression);

// What a column shows; the texture facts only for texture archives.
enum class TTreeColumn : std::uint8_t {
  tcName,
  tcSize,
  tcStored,
  tcCompression,
  tcWidth,
  tcHeight,
  tcMips,
  tcFormat,
  tcVerify,
};

struct TTreeFile {
  TFileRecord Record;
  const TBSFolderTES4* BsaFolder = nullptr;  // BSA versions 103-105: the folder record
  std::string_view Leaf;                     // the name below its folder
  std::uint32_t Folder = 0;
  std::uint32_t Row = 0;  // among its folder's shown children
  std::uint64_t Stored = 0;
  TCompression Compression = TCompression::cmNone;
  bool Shown = true;
};

struct TTreeFolder {
  std::string Name;  // the last part of its path; empty for the root
  std::string Path;  // its path in the archive, parts joined with "\"
  std::uint32_t Parent = 0;
  std::uint32_t Row = 0;  // among its parent's shown children
  std::vector<std::uint32_t> Folders;
  std::vector<std::uint32_t> Files;
  // What the filter and the sort order leave, in order: the folders, then the files.
  std::vector<std::uint32_t> ShownFolders;
  std::vector<std::uint32_t> ShownFiles;

  std::size_t ShownCount() const { return ShownFolders.size() + ShownFiles.size(); }
};

class TArchiveTree {
 public:
  static constexpr std::uint32_t kRoot = 0;

  // Reads the loaded archive's tables; the archive must stay loaded while the tree lives.
  explicit TArchiveTree(std::shared_ptr<TBSArchive> archive);

  TBSArchive& Archive() const { return *fArchive; }
  const std::shared_ptr<TBSArchive>& SharedArchive() const { return fArchive; }
  const std::vector<TTreeColumn>& Columns() const { return fColumns; }
  const TTreeFolder& Folder(std::uint32_t index) const { return fFolders[index]; }
  const TTreeFile& File(std::uint32_t index) const { return fFiles[index]; }
  std::size_t FileCount() const { return fFiles.size(); }
  std::size_t FolderCount() const { return fFolders.size(); }

  // The name the archive stores for the file, as iteration and `vesk-archive list` give it.
  std::string StoredName(std::uint32_t file) const;
  void StoredNameInto(std::uint32_t file, std::string& name) const;
  // Bytes after extraction. BSA versions 103-105 keep a compressed file's length in front of its
  // data, so those are read on first asking (a shown row), never all at once when opening.
  std::uint64_t Size(std::uint32_t file) const;
  // What Verify found wrong with the file; empty when it has not been verified or is whole.
  const std::string* Problem(std::uint32_t file) const;
  bool Verified() const { return fVerified; }
  // What Verify found, by stored name; every other file counts as whole.
  void SetProblems(const std::unordered_map<std::string, std::string>& problems);

  // Shows only the files whose stored names `takes` answers true for (all without one), and the
  // folders that hold any of them. Returns the number of files shown.
  std::size_t Filter(const std::function<bool(std::string_view)>& takes);
  std::size_t ShownFileCount() const { return fShownFiles; }
  void Sort(TTreeColumn column, bool ascending);

  // The shown files below `folder`, at any depth, appended to `files`.
  void CollectShownFiles(std::uint32_t folder, std::vector<std::uint32_t>& files) const;
  // The files as extraction takes them, each once, in the order given.
  std::vector<TExtractItem> ExtractItems(const std::vector<std::uint32_t>& files) const;

 private:
  std::uint32_t FolderOfPath(std::string_view path);
  void AddNamedFile(TFileRecord record, std::string_view name);
  void AddFile(TFileRecord record, const TBSFolderTES4* bsaFolder, std::string_view leaf,
               std::uint32_t folder);
  void Reorder();
  void NumberRows();

  std::shared_ptr<TBSArchive> fArchive;
  std::vector<TTreeColumn> fColumns;
  std::vector<TTreeFolder> fFolders;
  std::vector<TTreeFile> fFiles;
  mutable std::vector<std::uint64_t> fSizes;  // kUnknownSize until read
  std::unordered_map<std::string, std::uint32_t> fFolderIndex;  // by lower-case path
  std::unordered_map<std::uint32_t, std::string> fProblems;  // by file number
  bool fVerified = false;
  std::size_t fShownFiles = 0;
  TTreeColumn fSortColumn = TTreeColumn::tcName;
  bool fAscending = true;
};

}  // namespace vesk::app
