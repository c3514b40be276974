/*
 * Turns a folder scan on a worker thread into the main and texture lists of the shared window
 * state. Execute brackets BuildLists with the busy display and catches its exceptions, so a scan
 * ends either with complete lists or with empty ones. BuildLists takes the whole listing first,
 * then filters and sorts file by file, while kept lines collect in fPendingLines until
 * UpdateFileList passes them to the window.
 */
#include "pipeline/BuildFileThread.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "pipeline/FolderListing.h"
#include "platform/Paths.h"

namespace vesk::pipeline {
namespace {

// The file list box is hidden while the scan runs, so its lines travel in large batches.
constexpr std::size_t kFileListBatch = 4096;

constexpr std::array<std::string_view, 4> kSoundExtensions = {".mp3", ".ogg", ".wav", ".xwm"};

char FoldChar(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c == '\\' ? '/' : c;  // entries name folders with either separator
}

// Case ignored (ASCII letters) and both separators alike.
std::string Folded(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldChar);
  return folded;
}

std::string_view FolderPart(std::string_view path) {
  const std::size_t last = path.find_last_of(platform::kPathSeparator);
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last);
}

// The file name's part from its last "." on; empty when the name has none.
std::string Extension(std::string_view path) {
  // A dot in a folder name must not count, so only the part after the folder is searched:
  // "Data/v1.2/readme" has no extension.
  const std::string_view name = path.substr(FolderPart(path).size());
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : Folded(name.substr(dot));
}

bool IsSound(std::string_view path) {
  const std::string extension = Extension(path);
  return std::find(kSoundExtensions.begin(), kSoundExtensions.end(), extension) !=
         kSoundExtensions.end();
}

// Entries are folded once and each path on its turn, so a plain substring search ignores case and
// separator style. An empty entry would be found in every path and exclude them all.
class TFileFilter {
 public:
  explicit TFileFilter(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) fEntries.push_back(Folded(entry));
  }
  bool Excludes(std::string_view path) {
    fFolded.assign(path);
    std::transform(fFolded.begin(), fFolded.end(), fFolded.begin(), FoldChar);
    return std::any_of(fEntries.begin(), fEntries.end(), [this](const std::string& entry) {
      return fFolded.find(entry) != std::string::npos;
    });
  }

 private:
  std::vector<std::string> fEntries;
  std::string fFolded;  // reused from path to path
};

}  // namespace

TBuildFileThread::TBuildFileThread(const TWorkerContext& context,
                                   std::vector<std::string> fileFilter)
    : TVeskThread(context), fileFilter(std::move(fileFilter)) {}

void TBuildFileThread::Execute() {
  UpdateUI(false, true);
  try {
    BuildLists();
    AddMessage("Done.", true, false);
  } catch (const std::exception& e) {
    // A failed scan leaves nothing that Create Archive could pack by mistake.
    State().archiveList.clear();
    State().textureList.clear();
    State().scannedFolder.clear();
    State().hasSounds = false;
    AddMessage(ErrorText(e), true, false);
  }
  // Lowered only once the lists are final, whether filled or cleared.
  State().isBuildingFileList = false;
  UpdateUI(true, true);
}

void TBuildFileThread::BuildLists() {
  const games::TVeskGame* game = State().thisGame;
  if (game == nullptr) throw std::logic_error("No game is chosen.");
  const std::string folder = game->GetDataPath(true);
  const std::vector<std::string> files = ListFilesBelow(folder);
  TVeskWindowState& state = State();
  state.archiveList.clear();
  state.textureList.clear();
  state.scannedFolder = folder;
  state.hasSounds = false;

  const std::string scannedFolder = Folded(game->GetDataPath(false));
  TFileFilter filter(fileFilter);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    UpdateProgress(i + 1, files.size());
    AddMessage("Building File List...", true, false);
    // FolderPart drops the last separator, so equality means the file lies directly in the scanned
    // folder.
    if (Folded(FolderPart(file)) == scannedFolder) continue;
    if (filter.Excludes(file)) continue;
    // Stands after both skips, so an excluded sound file does not set the flag.
    if (!state.hasSounds) state.hasSounds = IsSound(file);
    fPendingLines.push_back(file);
    if (fPendingLines.size() == kFileListBatch) UpdateFileList();
    if (game->isBA2 && Extension(file) == ".dds")
      state.textureList.push_back(file);
    else
      state.archiveList.push_back(file);
  }
  // Sends the rest that never filled a batch: 5000 kept files go out as 4096, then 904.
  UpdateFileList();
}

void TBuildFileThread::UpdateFileList() {
  if (fPendingLines.empty()) return;
  // The effect reads fPendingLines itself, not a copy, so it must have run before the lines are
  // cleared.
  HandOver([this] { Port().AppendFileList(fPendingLines); });
  fPendingLines.clear();
}

}  // namespace vesk::pipeline
