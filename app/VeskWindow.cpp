#include "app/VeskWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "app/HexToInt.h"
#include "app/TextRules.h"
#include "pipeline/BannedFileNames.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/UnfinishedFiles.h"

namespace vesk::app {
namespace {

using games::TVeskGame;
using platform::kPathSeparator;

constexpr std::size_t kFallout4Row = 4;
constexpr int kFileListFlushMs = 100;
constexpr int kCloseWaitPollMs = 20;

std::string NotDetectedHint(const TVeskGame& game) {
  if (SameText(game.ShortName, "FO76"))
    return " Run Scan and Repair in the Bethesda.net Launcher to restore registry keys.";
  return " Run its launcher to restore registry keys.";
}

// Removes the unfinished files and folders of abandoned work, on a thread of its own: a worker
// stuck while it creates one holds their list, and quitting waits for that only briefly.
void RemoveUnfinishedWork() {
  constexpr std::chrono::seconds kPatience{2};
  auto removed = std::make_shared<std::promise<void>>();
  std::future<void> done = removed->get_future();
  std::thread([removed] {
    platform::RemoveUnfinishedFilesForGood();
    removed->set_value();
  }).detach();
  done.wait_for(kPatience);
}

}  // namespace

TVeskWindow::TVeskWindow(const games::TGameEnvironment& environment, IUserDialogs& dialogs,
                         QWidget* parent)
    : QMainWindow(parent), fDialogs(dialogs), fEnvironment(environment) {
  CreateControls();
  fFileListFlush = new QTimer(this);
  fFileListFlush->setSingleShot(true);
  fFileListFlush->setInterval(kFileListFlushMs);
  connect(fFileListFlush, &QTimer::timeout, this, &TVeskWindow::FlushFileList);
  fCloseWait = new QTimer(this);
  fCloseWait->setInterval(kCloseWaitPollMs);
  connect(fCloseWait, &QTimer::timeout, this, &TVeskWindow::CloseWhenWorkersEnd);
  ConnectHandlers();
  FormCreate();
}

TVeskWindow::~TVeskWindow() {
  WaitForWorkers();
  FormDestroy();
}

void TVeskWindow::FormCreate() {
  WriteHeaderLine();
  BannedFileNamePaths = pipeline::BannedFileNamePaths();
  fState.archiveList.clear();
  fState.textureList.clear();
  LoadSettings();
  MasterList = games::BuildGameTable(fEnvironment, fPayloads);
  if (SettingMaximized->isChecked()) setWindowState(windowState() | Qt::WindowMaximized);
  if (zzFilterBox->count() == 0) zzFilterBox->addItem(QString::fromLatin1(kDefaultBlacklistEntry));
  GameSelect->addItem(QStringLiteral("<select game>"));
  GameSelect->setCurrentIndex(0);
  ActiveList = {MasterList.front().get()};
  OfferGames();
  FindArchive2();
  AddMessage("I-it's not like I want to pack your files or anything!!", true, true);
  SelectGame(0, false);
}

// Each game the registry did not find gets a second chance through the root saved in the
// settings; what is still missing is reported when warnings are on.
void TVeskWindow::OfferGames() {
  const bool warn = SettingWarnMissing->isChecked();
  for (std::size_t i = 1; i < MasterList.size(); ++i) {
    TVeskGame& game = *MasterList[i];
    if (!game.isValidPath) {
      game.DataFolderPath = PathEditOf(game)->text().toStdString();
      game.ReInit();
      if (!game.isValidPath && warn)
        AddMessage(game.Name + "'s manually specificed path is incorrect!", false, false);
    }
    if (game.isValidPath) {
      GameSelect->addItem(QString::fromStdString(game.Name));
      ActiveList.push_back(&game);
    } else if (warn) {
      AddMessage(game.Name + " was not detected!", false, false);
      AppendMessage(NotDetectedHint(game));
    }
    ShowRootPath(game);
  }
}

// The packer that comes with Fallout 4 wins over the one saved in the settings. A hand-edited
// path may hold characters no path can (a NUL would even cut it short at the system's door):
// such a path names no file.
void TVeskWindow::FindArchive2() {
  const bool warn = SettingWarnMissing->isChecked();
  const auto existingFile = [](const std::string& path) {
    return !platform::FindInvalidPathChar(path) && platform::FileExists(path);
  };
  const std::string fallout4Root = MasterList[kFallout4Row]->GetRootPath(true);
  const std::string bundled =
      std::string("Tools") + kPathSeparator + "Archive2" + kPathSeparator + "Archive2.exe";
  archivePath = platform::FindInvalidPathChar(fallout4Root)
                    ? std::string()
                    : platform::JoinPath(fallout4Root, bundled);
  if (!existingFile(archivePath)) {
    archivePath = SettingArchivePath->text().toStdString();
    if (!existingFile(archivePath)) {
      if (warn) AddMessage("Archive2's manually specificed path is incorrect!", false, false);
      SettingArchive2->setEnabled(false);
    }
  }
  if (existingFile(archivePath)) {
    SettingArchivePath->setText(QString::fromStdString(archivePath));
    SettingArchive2->setEnabled(true);
    return;
  }
  if (warn)
    AddMessage(
        "Archive2 was not detected! Fallout 76 texture building will be done with the built-in "
        "packer.",
        false, false);
  SettingArchive2->setEnabled(false);
  SettingArchivePath->clear();
}

// A save that fails (a flag box the converter rejects, a file that can't be written) is shown
// and leaves the log file alone, as the save comes first.
void TVeskWindow::FormDestroy() {
  if (fFormDestroyed) return;
  fFormDestroyed = true;
  try {
    SaveSettings();
  } catch (const std::exception& e) {
    fDialogs.ShowError(e.what());
    return;
  }
  if (SettingSaveLog->isChecked()) SaveLogFile();
}

// A worker reports to this window until its last hand-over, so the window outlives it. Its
// hand-overs arrive as events, hence the events keep flowing while we wait.
void TVeskWindow::WaitForWorkers() {
  if (fState.runningWorkers.load() == 0) return;
  QEventLoop loop;
  QTimer poll;
  connect(&poll, &QTimer::timeout, &loop, [&] {
    if (fState.runningWorkers.load() == 0) loop.quit();
  });
  poll.start(kCloseWaitPollMs);
  loop.exec();
}

// A close request while work runs waits for it, so that nothing is left half-written. A second
// request quits at once: a worker stuck for good (a packer that never ends, a hung network
// folder) must not keep the window open, nor cost the settings and the log.
void TVeskWindow::closeEvent(QCloseEvent* event) {
  if (fState.runningWorkers.load() == 0) {
    fCloseWait->stop();
    event->accept();
    return;
  }
  event->ignore();
  if (fClosePending) QuitLeavingWorkers();
  fClosePending = true;
  AddMessage(
      "Waiting for the running work to finish before closing... Close again to quit without "
      "waiting.",
      true, true);
  fCloseWait->start();
}

// The running workers hold on to this window, its profiles and its lists, and one that hangs in
// a system call can't be stopped. So the process ends here, once settings and log are saved,
// without destroying anything a worker could still reach: no worker can outlive what it uses.
// What the work had begun to write goes with it: half-written archives, a run's new output.
void TVeskWindow::QuitLeavingWorkers() {
  AddMessage("Quit while work was still running; it was stopped unfinished.", false, false);
  FormDestroy();
  RemoveUnfinishedWork();
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}

void TVeskWindow::CloseWhenWorkersEnd() {
  if (fState.runningWorkers.load() == 0) close();
}

void TVeskWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

bool TVeskWindow::eventFilter(QObject* watched, QEvent* event) {
  // The controls go before the window does; their last events need no layout.
  if (fFormDestroyed) return QMainWindow::eventFilter(watched, event);
  if (event->type() == QEvent::Resize) {
    if (watched == SheetSettings) FormResize();
    if (watched == GamePathBox || watched == ArchivePathBox) GamePathBoxResize();
  }
  QScrollBar* bar = GamePathBox ? GamePathBox->verticalScrollBar() : nullptr;
  if (event->type() == QEvent::Wheel && bar && (watched == GamePathViewport || watched == bar)) {
    // One notch (120) moves 20 pixels, over the groups as over the bar; the box's own wheel
    // scrolling would add to that.
    bar->setValue(bar->value() - static_cast<QWheelEvent*>(event)->angleDelta().y() / 6);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// The notice covers the Settings page from 5 pixels below its top, its three lines centred.
void TVeskWindow::FormResize() {
  SettingsBlock->setGeometry(0, 5, SheetSettings->width(),
                             std::max(0, SheetSettings->height() - 5));
  const int panelWidth = SettingsBlock->width();
  const int gap = (SettingsBlock->height() - BlockText01->height() - BlockText02->height() -
                   BlockText03->height()) /
                  3;
  const std::array<std::pair<QLabel*, int>, 3> tops = {
      {{BlockText01, gap - 30}, {BlockText02, gap - 2}, {BlockText03, gap + 15}}};
  for (const auto& [label, top] : tops) label->move((panelWidth - label->width()) / 2, top);
}

void TVeskWindow::GamePathBoxResize() {
  const bool showsBar = GamePathGroups->height() > GamePathBox->viewport()->height() ||
                        GamePathGroups->height() > GamePathBox->height();
  const int width = ArchivePathBox->width() - (showsBar ? 24 : 0);
  for (QGroupBox* group : fGamePathGroups) group->resize(width, group->height());
  GamePathGroups->resize(width, GamePathGroups->height());
}

QLineEdit* TVeskWindow::PathEditOf(const TVeskGame& game) const {
  return findChild<QLineEdit*>(QString::fromStdString(game.SelectBox));
}

void TVeskWindow::ShowRootPath(const TVeskGame& game) {
  PathEditOf(game)->setText(game.isValidPath ? QString::fromStdString(game.GetRootPath(true))
                                             : QString());
}

void TVeskWindow::RunOnUiThread(const std::function<void()>& effect) {
  if (QThread::currentThread() == thread()) {
    effect();
    return;
  }
  QMetaObject::invokeMethod(
      this, [&effect] { effect(); }, Qt::BlockingQueuedConnection);
}

void TVeskWindow::SetProgress(int position) {
  ProgressBar->setValue(position);
}

void TVeskWindow::SetBusy(bool show, bool fileList) {
  std::vector<QWidget*> controls = {SettingDataManual,  GameSelect, RunButton,
                                    RefreshButton,      SheetPaths, SheetSettings,
                                    ArchiveSelectButton};
  controls.insert(controls.end(), fPathButtons.begin(), fPathButtons.end());
  for (QWidget* control : controls) control->setEnabled(show);
  SelectButton->setEnabled(show && SettingDataManual->isChecked());
  SettingsBlock->setVisible(!show);
  if (!show) SettingsBlock->raise();
  SheetArchives->SetIdle(show);
  if (!fileList) return;
  if (!show) {
    FileListBox->clear();
    fPendingFileList.clear();
  } else {
    FlushFileList();
  }
  FileListBox->setVisible(show);
  if (show) FileListBox->horizontalScrollBar()->setValue(0);
}

void TVeskWindow::SetRunEnabled(bool enabled) {
  RunButton->setEnabled(enabled);
}

// Lines are gathered and shown in groups: one text-box update per file would cost more than
// the scan itself.
void TVeskWindow::AppendFileList(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) fPendingFileList.append(QString::fromStdString(line));
  if (!fFileListFlush->isActive()) fFileListFlush->start();
}

void TVeskWindow::FlushFileList() {
  fFileListFlush->stop();
  if (fPendingFileList.isEmpty()) return;
  FileListBox->appendPlainText(fPendingFileList.join(QLatin1Char('\n')));
  fPendingFileList.clear();
  // The view follows the cursor: at the start of the last line, the paths read from their start.
  QTextCursor cursor = FileListBox->textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.movePosition(QTextCursor::StartOfBlock);
  FileListBox->setTextCursor(cursor);
}

QString TVeskWindow::StatusText() const {
  return StatusBarPanel->text();
}

}  // namespace vesk::app
