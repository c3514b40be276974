// What the window's buttons, boxes and pickers do.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "app/HexToInt.h"
#include "app/SplitLimitBox.h"
#include "app/TextRules.h"
#include "app/VeskWindow.h"
#include "pipeline/VeskThread.h"
#include "pipeline/Workers.h"
#include "platform/Paths.h"

namespace vesk::app {
namespace {

using games::TVeskGame;

// Both separators count, so "C:\Tools\Archive2.exe" and "C:/Tools/Archive2.exe" both give
// "Archive2.exe". A path without a separator comes back whole, and one that ends in a separator
// gives an empty string.
std::string LastPathElement(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

// Needs the controls to exist already; fPathButtons in particular is filled while the Paths page
// is built.
void TVeskWindow::ConnectHandlers() {
  // activated fires only for a choice the user makes, not for setCurrentIndex. Rebuilding the list
  // therefore starts no scan by itself, and PathButtonClick calls SelectGame on its own.
  connect(GameSelect, &QComboBox::activated, this, &TVeskWindow::GameSelectChange);
  connect(RefreshButton, &QPushButton::clicked, this, &TVeskWindow::RefreshButtonClick);
  connect(SelectButton, &QPushButton::clicked, this, &TVeskWindow::SelectButtonClick);
  connect(RunButton, &QPushButton::clicked, this, &TVeskWindow::RunButtonClick);
  // Programmatic changes (loading the settings) run these handlers too.
  connect(SettingDataManual, &QCheckBox::toggled, this, &TVeskWindow::SettingDataManualClick);
  connect(SettingAdvanced, &QCheckBox::toggled, this, &TVeskWindow::SettingAdvancedClick);
  connect(SettingAutoScroll, &QCheckBox::toggled, this, &TVeskWindow::SettingAutoScrollClick);
  connect(AddFilterButton, &QPushButton::clicked, this, &TVeskWindow::AddFilterButtonClick);
  connect(RemoveFilterButton, &QPushButton::clicked, this, &TVeskWindow::RemoveFilterButtonClick);
  connect(ResetButton, &QPushButton::clicked, this, &TVeskWindow::ResetButtonClick);
  connect(ArchiveSelectButton, &QPushButton::clicked, this, &TVeskWindow::ArchiveSelectButtonClick);
  for (QPushButton* button : fPathButtons)
    connect(button, &QPushButton::clicked, this, [this, button] { PathButtonClick(button); });
  // The title depends on two things, the archive the page shows and the tab in front, so a change
  // of either one updates it.
  connect(SheetArchives, &TArchivesPage::TitleChanged, this, &TVeskWindow::UpdateTitle);
  connect(MetaFrame, &QTabWidget::currentChanged, this, &TVeskWindow::UpdateTitle);
}

// Chooses the game at this index of ActiveList and starts the scan of its data folder. With
// refresh set, the same game is scanned again and its picked folder is kept. While a worker runs
// or a close is pending, the call does nothing.
void TVeskWindow::SelectGame(int index, bool refresh) {
  if (WorkerRunning() || fClosePending) return;
  // Index 0 is the "<select game>" entry and -1 means an empty box. Both leave no game to act on,
  // so the controls that need one are disabled.
  if (index <= 0 || static_cast<std::size_t>(index) >= ActiveList.size()) {
    ForgetChosenGame();
    for (QWidget* control :
         std::initializer_list<QWidget*>{SettingDataManual, SelectButton, RefreshButton, RunButton})
      control->setEnabled(false);
    GamePath->clear();
    return;
  }
  // Choosing the same game again costs no scan; only a refresh gets past this point.
  if (index == CachedGameIndex && !refresh) return;
  // Must come before thisGame is replaced, because it clears the picked folder of the game being
  // left.
  if (!refresh) ForgetChosenGame();
  fState.thisGame = ActiveList[static_cast<std::size_t>(index)];
  fState.thisGame->ArchivePath = archivePath;
  CachedGameIndex = index;
  const std::string folder = fState.thisGame->GetDataPath(true);
  if (refresh)
    AddMessage("Updating Game Directory: " + folder, true, false);
  else
    AddMessage("Selected Game Mode: " + fState.thisGame->Name, true, false);
  GamePath->setText(QString::fromStdString(folder));
  StartWorker(fState.isBuildingFileList, true,
              [&] { pipeline::StartBuildFileThread(*this, fState, FileFilter()); });
}

// Once no game is chosen (or another one is), the next choice of a game scans it afresh, and a
// folder picked with "Select Folder" is forgotten: it lasts only while its game stays chosen.
void TVeskWindow::ForgetChosenGame() {
  // CachedGameIndex is 0 when no game is chosen, and then there is no picked folder to clear.
  if (CachedGameIndex != 0 && fState.thisGame) fState.thisGame->InputDataPath.clear();
  // SelectGame turns away index 0 earlier, so no real choice can equal this value and be skipped
  // as unchanged.
  CachedGameIndex = 0;
}

// One worker at a time: SelectGame, RunButtonClick and StartArchiveWorker check this before they
// start theirs.
bool TVeskWindow::WorkerRunning() const {
  return fState.isBuildingFileList.load() || fState.isBuildingArchive.load() ||
         fState.isWorkingOnArchive.load();
}

// The window turns busy itself before the worker starts: a click already queued must find the
// controls disabled, not wait for the worker's first hand-over.
void TVeskWindow::StartWorker(std::atomic<bool>& busyFlag, bool fileList,
                              const std::function<void()>& start) {
  // busyFlag is one of the three flags WorkerRunning() reads, so from here on other starts are
  // refused.
  busyFlag = true;
  SetBusy(false, fileList);
  try {
    // Runs on the caller's thread, so the catch below covers a failed start but not an exception
    // thrown later on another thread.
    start();
  } catch (const std::exception& e) {
    // Without this reset WorkerRunning() would stay true with no worker behind it, and no further
    // work could start.
    busyFlag = false;
    SetBusy(true, fileList);
    AddMessage(pipeline::ErrorText(e), true, false);
  }
}

// The built-in names come first, then the user's entries in list order. The vector is built anew
// for each scan, so entries just added or removed count at once.
std::vector<std::string> TVeskWindow::FileFilter() const {
  std::vector<std::string> filter = BannedFileNamePaths;
  for (int i = 0; i < zzFilterBox->count(); ++i)
    filter.push_back(zzFilterBox->item(i)->text().toStdString());
  return filter;
}

bool TVeskWindow::AutoRefreshes() const {
  return SettingAutoRefresh->isChecked();
}

void TVeskWindow::GameSelectChange() {
  SelectGame(GameSelect->currentIndex(), false);
}

void TVeskWindow::RefreshButtonClick() {
  SelectGame(GameSelect->currentIndex(), true);
}

void TVeskWindow::SelectButtonClick() {
  const std::optional<std::string> folder = fDialogs.PickFolder("Select Directory to Archive");
  // A cancelled dialog keeps the folder in use.
  if (!folder || folder->empty() || !fState.thisGame) return;
  fState.thisGame->InputDataPath = *folder;
  // The index has not changed, so without refresh SelectGame would return early, and a changed
  // game would lose the folder just set.
  SelectGame(GameSelect->currentIndex(), true);
}

// Reads the controls into one value. Text that can't be converted raises EConvertError, which
// RunButtonClick reports.
pipeline::TArchiveSettings TVeskWindow::ArchiveSettingsFromControls() const {
  pipeline::TArchiveSettings settings;
  settings.AutoCopy = SettingAutoCopy->isChecked();
  settings.Texture = false;
  settings.Compress = SettingCompress->isChecked();
  settings.BinShare = SettingShare->isChecked();
  settings.MultiThread = SettingThreaded->isChecked();
  settings.UseFlags = SettingAdvanced->isChecked();
  // ArchiveSelectButtonClick disables this box without unticking it, so a tick counts only while a
  // valid Archive2 path is set.
  settings.UseArchive2 = SettingArchive2->isChecked() && SettingArchive2->isEnabled();
  settings.ArchFlags =
      static_cast<std::uint32_t>(FlagBoxValue(SettingArchiveFlags->text().toStdString()));
  settings.FileFlags =
      static_cast<std::uint32_t>(FlagBoxValue(SettingFileFlags->text().toStdString()));
  settings.SplitArchives = SettingSplitArchives->isChecked();
  settings.SeparateTextures = SettingSeparateTextures->isChecked();
  // The limit is an advanced setting: its box is used, and checked, only while they are on.
  if (SettingAdvanced->isChecked())
    settings.SplitLimit = SplitLimitBoxValue(SettingSplitLimit->text().toStdString());
  return settings;
}

void TVeskWindow::RunButtonClick() {
  if (WorkerRunning() || fClosePending || !fState.thisGame) return;
  pipeline::TArchiveSettings settings;
  // The settings are read before anything is marked busy, so a bad entry only shows an error and
  // the window stays idle.
  try {
    settings = ArchiveSettingsFromControls();
  } catch (const EConvertError& e) {
    fDialogs.ShowError(e.what());
    return;
  }
  StartWorker(fState.isBuildingArchive, false,
              [&] { pipeline::StartArchiveThread(*this, fState, *fState.thisGame, settings); });
}

void TVeskWindow::SettingDataManualClick() {
  SelectButton->setEnabled(SettingDataManual->isChecked());
}

// Labels and edits follow the box together. CreateArchiveSettingsBox also calls this once to set
// the starting state.
void TVeskWindow::SettingAdvancedClick() {
  const bool enabled = SettingAdvanced->isChecked();
  for (QWidget* control :
       std::initializer_list<QWidget*>{AdvancedSettings, ArchiveFlags, SettingArchiveFlags,
                                       FileFlags, SettingFileFlags, SplitLimit, SettingSplitLimit})
    control->setEnabled(enabled);
}

void TVeskWindow::AddFilterButtonClick() {
  const QString entry = zzFilterInput->text();
  // A blank entry is not added, but the input is cleared either way.
  if (!IsBlank(entry.toStdString())) {
    zzFilterBox->addItem(entry);
    if (AutoRefreshes()) SelectGame(GameSelect->currentIndex(), true);
  }
  zzFilterInput->clear();
}

void TVeskWindow::RemoveFilterButtonClick() {
  const QList<QListWidgetItem*> selected = zzFilterBox->selectedItems();
  // Only the first selected entry is removed; -1 stands for no selection.
  const int position = selected.isEmpty() ? -1 : zzFilterBox->row(selected.front());
  // takeItem hands the item over to the caller, so it has to be deleted here.
  if (position >= 0) delete zzFilterBox->takeItem(position);
  zzFilterBox->clearSelection();
  zzFilterBox->setCurrentRow(-1);
  // The entry that moves into the gap becomes current, so repeated clicks remove one after
  // another. Removing row 1 of 3 makes the old row 2 current as row 1. If the last row goes, the
  // one remaining entry is picked, or none when several remain.
  if (position < zzFilterBox->count()) {
    if (position >= 0) zzFilterBox->setCurrentRow(position);
  } else if (zzFilterBox->count() == 1) {
    zzFilterBox->setCurrentRow(0);
  }
  if (AutoRefreshes()) SelectGame(GameSelect->currentIndex(), true);
}

void TVeskWindow::PathButtonClick(QPushButton* button) {
  // Buttons are matched to games by object name, so the names in kGamePathRows must equal the
  // games' SelectButton. The first MasterList entry is skipped, as it stands behind "<select
  // game>".
  const auto found = std::find_if(MasterList.begin() + 1, MasterList.end(), [&](const auto& game) {
    return QString::fromStdString(game->SelectButton) == button->objectName();
  });
  if (found == MasterList.end()) return;
  TVeskGame& game = **found;
  PathEditOf(game)->clear();
  const std::optional<std::string> root = fDialogs.PickFolder("Select Game Root Path");
  // True only when a usable folder was picked for the game now chosen. A cancelled dialog or
  // another game's new root forces no rescan.
  const bool chosenGameMoved = root && !IsBlank(*root) && fState.thisGame == &game;
  if (root && !IsBlank(*root)) {
    game.DataFolderPath = *root;
    game.ReInit();
    PathEditOf(game)->setText(QString::fromStdString(game.GetRootPath(true)));
  }
  RebuildGameSelect(game);
  // The lists of the old root must not be packed and then copied into the new one: scan again.
  if (fState.thisGame) SelectGame(GameSelect->currentIndex(), chosenGameMoved);
}

// Fills the box and ActiveList in step, so that a box index is also an ActiveList index.
void TVeskWindow::RebuildGameSelect(const TVeskGame& pressed) {
  GameSelect->clear();
  GameSelect->addItem(QStringLiteral("<select game>"));
  ActiveList = {MasterList.front().get()};
  GameSelect->setCurrentIndex(0);
  for (std::size_t i = 1; i < MasterList.size(); ++i) {
    TVeskGame& game = *MasterList[i];
    // Games without a valid path are left out, so box indexes differ from MasterList indexes: if
    // entry 1 is invalid and entry 2 valid, entry 2 gets index 1 in both lists.
    if (game.isValidPath) {
      GameSelect->addItem(QString::fromStdString(game.Name));
      ActiveList.push_back(&game);
      ShowRootPath(game);
      if (fState.thisGame && SameText(fState.thisGame->ShortName, game.ShortName))
        GameSelect->setCurrentIndex(GameSelect->count() - 1);
    } else if (SameText(game.ShortName, pressed.ShortName)) {
      AddMessage("Data\\" + game.DataFileName + " was not found in the specified path!", true,
                 false);
    }
  }
}

// The old path is dropped before the dialog opens, so cancelling or picking a wrong file leaves no
// Archive2 path and its option disabled.
void TVeskWindow::ArchiveSelectButtonClick() {
  SettingArchivePath->clear();
  archivePath.clear();
  SettingArchive2->setEnabled(false);
  const std::optional<std::string> file =
      fDialogs.PickFile("Select Archive2", "Archive2", "Archive2.exe");
  if (!file || IsBlank(*file)) return;
  if (!SameText(LastPathElement(*file), "Archive2.exe")) {
    AddMessage("Invalid Archive2 Path Selected!", true, false);
    return;
  }
  SettingArchivePath->setText(QString::fromStdString(*file));
  archivePath = *file;
  SettingArchive2->setEnabled(true);
}

}  // namespace vesk::app
