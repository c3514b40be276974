/*
 * Turns a loaded archive's flat file tables into a folder tree held in two vectors, where folders
 * and files refer to each other by number. The constructor fills both and sorts each folder's
 * files by name once. Filter marks files as shown or hidden and rebuilds the shown lists; Filter
 * and Sort both end in Reorder, which orders those lists and has NumberRows write each entry's
 * row. File numbers stay fixed after building, so sizes and problems are kept by them. Names and
 * records still point into the archive, which the shared pointer keeps alive.
 */
#include "app/ArchiveTree.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "platform/AsciiCase.h"

namespace vesk::app {
namespace {

// Marks a size not read yet. Zero could not do that, since an empty file really has it.
constexpr std::uint64_t kUnknownSize = UINT64_MAX;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Names sort as a file manager sorts them: letter case aside.
bool NameLess(std::string_view a, std::string_view b) {
  // A name that begins a longer one sorts first, "iron" before "Iron2". Names that differ only in
  // letter case count as equal, so neither goes before the other.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return platform::LowerAscii(x) < platform::LowerAscii(y);
  });
}

// The model turns a column number into an entry of this list, so the order here is the order on
// screen. A new column also needs its case in Reorder and in the model's Header and Text.
std::vector<TTreeColumn> ColumnsOf(TBSArchiveType type) {
  using enum TTreeColumn;
  if (type == baFO4dds)
    return {tcName, tcSize, tcStored, tcCompression, tcWidth, tcHeight, tcMips, tcFormat, tcVerify};
  return {tcName, tcSize, tcStored, tcCompression, tcVerify};
}

// A record without a packed size is stored plain. For the rest the archive type alone decides
// between the two methods.
TCompression CompressionOf(const TBSArchive& archive, TFileRecord record) {
  if (!archive.PackedFileSize(record)) return TCompression::cmNone;
  return archive.ArchiveType() == baSSE ? TCompression::cmLZ4 : TCompression::cmZLib;
}

// General BA2 files pass this test too, as they share the record type; they get no texture columns
// from ColumnsOf, so their texture fields are not asked for.
const TBSFileFO4* TextureOf(const TTreeFile& file) {
  const auto* record = std::get_if<const TBSFileFO4*>(&file.Record);
  return record ? *record : nullptr;
}

// The folder's shown files by name, taken from its files, which are kept in name order.
void ShowFilesByName(TTreeFolder& folder, const std::vector<TTreeFile>& files, bool ascending) {
  // Rebuilding from Files also undoes an earlier sort by another column. Only this copy is
  // reversed, because Files must stay in ascending name order for the next call.
  folder.ShownFiles.clear();
  for (std::uint32_t file : folder.Files)
    if (files[file].Shown) folder.ShownFiles.push_back(file);
  if (!ascending) std::reverse(folder.ShownFiles.begin(), folder.ShownFiles.end());
}

}  // namespace

const char* CompressionName(TCompression compression) {
  switch (compression) {
    case TCompression::cmZLib:
      return "zlib";
    case TCompression::cmLZ4:
      return "LZ4";
    case TCompression::cmNone:
      break;
  }
  return "none";
}

// Members are initialised in the order the header declares them, so fArchive must stay ahead of
// fColumns, which reads it after the parameter has been moved away.
TArchiveTree::TArchiveTree(std::shared_ptr<TBSArchive> archive)
    : fArchive(std::move(archive)), fColumns(ColumnsOf(fArchive->ArchiveType())) {
  // The root takes number 0, which is kRoot, so it has to exist before any file or folder is
  // added.
  fFolders.emplace_back();
  fFiles.reserve(fArchive->FileCount());
  // These loops take references because each entry keeps the address of its record; a loop over
  // copies would leave the pointers dangling.
  switch (fArchive->ArchiveType()) {
    case baTES3:
      for (const TBSFileTES3& file : fArchive->FilesTES3()) AddNamedFile(&file, file.Name);
      break;
    case baFO4:
    case baFO4dds:
      for (const TBSFileFO4& file : fArchive->FilesFO4()) AddNamedFile(&file, file.Name);
      break;
    default:
      for (const TBSFolderTES4& folder : fArchive->FoldersTES4()) {
        // Two folder records whose paths differ only in letter case share one node here, while
        // each file still remembers its own record.
        const std::uint32_t index = FolderOfPath(folder.Name);
        for (const TBSFileTES4& file : folder.Files) AddFile(&file, &folder, file.Name, index);
      }
  }
  fFolderIndex = {};  // only building needs it
  fSizes.assign(fFiles.size(), kUnknownSize);
  // Only BSA versions 103-105 read anything from the data to know a file's length.
  if (!IsSkyrimFamily(fArchive->ArchiveType()))
    for (std::size_t i = 0; i < fFiles.size(); ++i)
      fSizes[i] = fArchive->ExtractedFileSize(fFiles[i].Record);
  // Each filter then shows files by name without sorting them again.
  for (TTreeFolder& folder : fFolders) {
    // Stable, so names equal but for letter case keep the archive's order. Only the lists of
    // numbers are sorted: moving entries of fFiles would change what every number means.
    std::stable_sort(folder.Files.begin(), folder.Files.end(), [&](std::uint32_t a, std::uint32_t b) {
      return NameLess(fFiles[a].Leaf, fFiles[b].Leaf);
    });
    // Everything starts shown. The folders are still in the order they were met; Reorder sorts
    // them below.
    folder.ShownFolders = folder.Folders;
    folder.ShownFiles = folder.Files;
  }
  fShownFiles = fFiles.size();
  Reorder();
}

// A name that holds its folder's path (Morrowind, BA2).
void TArchiveTree::AddNamedFile(TFileRecord record, std::string_view name) {
  // Searching backwards finds the last separator. In "meshes\a.nif" it is at position 6: rend() -
  // separator is 7, so the folder is the first 6 characters and the leaf starts at 7.
  const auto separator = std::find_if(name.rbegin(), name.rend(), IsSeparator);
  if (separator == name.rend()) {
    AddFile(record, nullptr, name, kRoot);
    return;
  }
  const auto folderLength = static_cast<std::size_t>(name.rend() - separator) - 1;
  AddFile(record, nullptr, name.substr(folderLength + 1),
          FolderOfPath(name.substr(0, folderLength)));
}

// The leaf is kept as a view, not copied, so it must point at text in the archive's own tables.
void TArchiveTree::AddFile(TFileRecord record, const TBSFolderTES4* bsaFolder,
                           std::string_view leaf, std::uint32_t folder) {
  TTreeFile file;
  file.Record = record;
  file.BsaFolder = bsaFolder;
  file.Leaf = leaf;
  file.Folder = folder;
  // Without a packed size Stored stays 0, which Reorder and the model's Stored column take to mean
  // the same as the extracted size.
  if (const std::optional<std::uint64_t> packed = fArchive->PackedFileSize(record)) {
    file.Stored = *packed;
    file.Compression = CompressionOf(*fArchive, record);
  }
  // The size of fFiles before the push is the new file's number, so this line has to come first.
  fFolders[folder].Files.push_back(static_cast<std::uint32_t>(fFiles.size()));
  fFiles.push_back(file);
}

// Folders are found by their path, letter case and separator kind aside, as the games find them.
std::uint32_t TArchiveTree::FolderOfPath(std::string_view path) {
  while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
  // A path of nothing but separators ends here too.
  if (path.empty()) return kRoot;
  std::string key = platform::LowerAscii(path);
  std::replace(key.begin(), key.end(), '/', '\\');
  if (const auto found = fFolderIndex.find(key); found != fFolderIndex.end()) return found->second;
  const std::size_t separator = path.find_last_of("\\/");
  // Missing parents are added first, so a parent's number is always lower than its child's; Filter
  // depends on this. In an empty tree "textures\armor\iron" gives textures 1, armor 2 and iron 3.
  const std::uint32_t parent =
      separator == std::string_view::npos ? kRoot : FolderOfPath(path.substr(0, separator));
  // The spelling met first names the folder: after "Meshes", a path "meshes" finds the same node
  // and leaves its name alone.
  TTreeFolder folder;
  folder.Name = std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
  folder.Path = fFolders[parent].Path.empty() ? folder.Name
                                              : fFolders[parent].Path + "\\" + folder.Name;
  folder.Parent = parent;
  const auto index = static_cast<std::uint32_t>(fFolders.size());
  // This may move the whole vector, so the parent is reached by number again and not through a
  // reference taken earlier.
  fFolders.push_back(std::move(folder));
  fFolders[parent].Folders.push_back(index);
  fFolderIndex.emplace(std::move(key), index);
  return index;
}

// Uses the folder record's own spelling and not the node's Path, whose letter case may come from
// another record. Verify results are matched against this name.
void TArchiveTree::StoredNameInto(std::uint32_t file, std::string& name) const {
  const TTreeFile& entry = fFiles[file];
  if (entry.BsaFolder) {
    name.assign(entry.BsaFolder->Name).append(1, '\\').append(entry.Leaf);
    return;
  }
  // The other records hold the full path in Name. The constexpr test lets the visitor compile for
  // an alternative that is not a pointer.
  std::visit(
      [&](const auto& record) {
        if constexpr (std::is_pointer_v<std::decay_t<decltype(record)>>) name.assign(record->Name);
      },
      entry.Record);
}

std::string TArchiveTree::StoredName(std::uint32_t file) const {
  std::string name;
  StoredNameInto(file, name);
  return name;
}

// Reads a length at most once, since a failed read is remembered as 0. Though const, it writes the
// cache, so threads sharing a tree must take turns.
std::uint64_t TArchiveTree::Size(std::uint32_t file) const {
  if (fSizes[file] == kUnknownSize) {
    try {
      fSizes[file] = fArchive->ExtractedFileSize(fFiles[file].Record);
    } catch (const std::exception&) {
      fSizes[file] = 0;  // a damaged record; Verify says what is wrong with it
    }
  }
  return fSizes[file];
}

const std::string* TArchiveTree::Problem(std::uint32_t file) const {
  const auto found = fProblems.find(file);
  return found == fProblems.end() ? nullptr : &found->second;
}

// Replaces the earlier results. The loop ends once as many files are marked as there are problems,
// so an empty map costs no name lookups but still marks the tree as verified.
void TArchiveTree::SetProblems(const std::unordered_map<std::string, std::string>& problems) {
  fProblems.clear();
  std::string name;
  for (std::uint32_t i = 0; i < fFiles.size() && fProblems.size() < problems.size(); ++i) {
    StoredNameInto(i, name);
    if (const auto found = problems.find(name); found != problems.end())
      fProblems.emplace(i, found->second);
  }
  fVerified = true;
}

std::size_t TArchiveTree::Filter(const std::function<bool(std::string_view)>& takes) {
  fShownFiles = 0;
  std::string name;  // one buffer for every name: no allocation per file
  for (std::uint32_t i = 0; i < fFiles.size(); ++i) {
    if (takes) StoredNameInto(i, name);
    // The name is a view of the shared buffer, which the next file overwrites, so the filter must
    // not keep it.
    fFiles[i].Shown = !takes || takes(name);
    fShownFiles += fFiles[i].Shown;
  }
  // Children come after their parents, so going backwards sees every folder's children first.
  for (std::size_t i = fFolders.size(); i-- > 0;) {
    TTreeFolder& folder = fFolders[i];
    folder.ShownFiles.clear();
    for (std::uint32_t file : folder.Files)
      if (fFiles[file].Shown) folder.ShownFiles.push_back(file);
    // A child's own lists are final by now, so emptiness travels upwards. If only "a\b\x.nif"
    // passes, b gets one file, a gets b, and the root gets a; folders left empty drop out.
    folder.ShownFolders.clear();
    for (std::uint32_t child : folder.Folders)
      if (fFolders[child].ShownCount() > 0) folder.ShownFolders.push_back(child);
  }
  Reorder();
  return fShownFiles;
}

void TArchiveTree::Sort(TTreeColumn column, bool ascending) {
  // Remembered because Filter calls Reorder too and must keep the chosen order.
  fSortColumn = column;
  fAscending = ascending;
  Reorder();
}

void TArchiveTree::Reorder() {
  // Folders go by name whatever the column is; only the direction applies to them. Swapping the
  // arguments, unlike negating the result, keeps equal names equal, as std::sort requires.
  const auto folderLess = [&](std::uint32_t a, std::uint32_t b) {
    return fAscending ? NameLess(fFolders[a].Name, fFolders[b].Name)
                      : NameLess(fFolders[b].Name, fFolders[a].Name);
  };
  const auto key = [&](std::uint32_t i) -> std::uint64_t {
    const TTreeFile& file = fFiles[i];
    const TBSFileFO4* texture = TextureOf(file);
    switch (fSortColumn) {
      case TTreeColumn::tcSize:
        // For BSA versions 103-105 this reads the length of shown files not asked for before, so
        // the first sort by size can be slow.
        return Size(i);
      case TTreeColumn::tcStored:
        return file.Stored ? file.Stored : Size(i);
      case TTreeColumn::tcCompression:
        return static_cast<std::uint64_t>(file.Compression);
      case TTreeColumn::tcWidth:
        return texture ? texture->Width : 0;
      case TTreeColumn::tcHeight:
        return texture ? texture->Height : 0;
      case TTreeColumn::tcMips:
        return texture ? texture->NumMips : 0;
      case TTreeColumn::tcFormat:
        // Sorts by the format's number, so the names on screen need not be in alphabetical order.
        return texture ? texture->DXGIFormat : 0;
      case TTreeColumn::tcVerify:
        return Problem(i) ? 1 : 0;
      case TTreeColumn::tcName:
        break;
    }
    return 0;
  };
  // Equal keys fall back to the name, so the order never depends on the table's.
  const auto fileLess = [&](std::uint32_t a, std::uint32_t b) {
    const std::uint64_t ka = key(a);
    const std::uint64_t kb = key(b);
    if (ka != kb) return fAscending ? ka < kb : kb < ka;
    return fAscending ? NameLess(fFiles[a].Leaf, fFiles[b].Leaf)
                      : NameLess(fFiles[b].Leaf, fFiles[a].Leaf);
  };
  for (TTreeFolder& folder : fFolders) {
    std::sort(folder.ShownFolders.begin(), folder.ShownFolders.end(), folderLess);
    if (fSortColumn == TTreeColumn::tcName)
      ShowFilesByName(folder, fFiles, fAscending);
    else
      std::sort(folder.ShownFiles.begin(), folder.ShownFiles.end(), fileLess);
  }
  NumberRows();
}

void TArchiveTree::NumberRows() {
  for (TTreeFolder& folder : fFolders) {
    // One count runs through both lists: two folders and three files get rows 0 and 1, then 2, 3
    // and 4. Hidden entries keep an old number, so Row counts only for a shown one.
    std::uint32_t row = 0;
    for (std::uint32_t child : folder.ShownFolders) fFolders[child].Row = row++;
    for (std::uint32_t file : folder.ShownFiles) fFiles[file].Row = row++;
  }
}

void TArchiveTree::CollectShownFiles(std::uint32_t folder,
                                     std::vector<std::uint32_t>& files) const {
  const TTreeFolder& node = fFolders[folder];
  // Subfolders come before the folder's own files, so the result follows the order of the rows on
  // screen.
  for (std::uint32_t child : node.ShownFolders) CollectShownFiles(child, files);
  files.insert(files.end(), node.ShownFiles.begin(), node.ShownFiles.end());
}

std::vector<TExtractItem> TArchiveTree::ExtractItems(const std::vector<std::uint32_t>& files) const {
  // One bit per file finds repeats without a search and leaves the first mention in its place.
  std::vector<bool> taken(fFiles.size(), false);
  std::vector<TExtractItem> items;
  items.reserve(files.size());
  for (std::uint32_t file : files) {
    if (taken[file]) continue;
    taken[file] = true;
    items.push_back({StoredName(file), fFiles[file].Record});
  }
  return items;
}

}  // namespace vesk::app
