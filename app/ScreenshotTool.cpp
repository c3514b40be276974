// Takes the README's pictures of the window: each page with the demo game chosen, the Log page
// during a packing run, and the Archives page with the archive that run packed. Run it under a display server (scripts/screenshots uses Xvfb):
//   vesk_screenshots <source folder> <picture folder> <home folder>
// The demo game is copied to <home folder>/Games and the tool works in <home folder>/VeskFileTool,
// so the pictures show the paths a user would see, not those of the checkout.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/QtUserDialogs.h"
#include "app/VeskWindow.h"

namespace fs = std::filesystem;
using vesk::app::TVeskWindow;

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

bool Idle(const TVeskWindow& window) {
  const auto& state = window.State();
  return state.runningWorkers.load() == 0 && !state.isBuildingFileList.load() &&
         !state.isBuildingArchive.load();
}

void Settle() {
  WaitFor([] { return false; }, 300);
}

void WriteSettings(const std::string& root, const std::string& general) {
  std::ofstream("settings.vesk", std::ios::binary)
      << "[General]\r\n"
      << general << "[Paths]\r\nsSSEPath=" << root << "/\r\n";
}

// Enough loose files that a compressed run lasts a few seconds.
void AddManyFiles(const fs::path& data) {
  for (int i = 0; i < 6000; ++i) {
    const fs::path file = data / "meshes" / "landscape" / ("set" + std::to_string(i % 60)) /
                          ("rock" + std::to_string(i) + ".nif");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(20000 + i % 4000, char('a' + i % 26));
  }
}

bool Save(TVeskWindow& window, const QString& folder, const char* name) {
  Settle();
  return window.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name));
}

void Choose(TVeskWindow& window, const QString& game) {
  auto* combo = window.findChild<QComboBox*>(QStringLiteral("GameSelect"));
  const int index = combo->findText(game);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

std::unique_ptr<TVeskWindow> ShowWindow(vesk::app::TQtUserDialogs& dialogs) {
  auto window = std::make_unique<TVeskWindow>(vesk::games::TGameEnvironment::System(), dialogs);
  window->resize(644, 341);
  window->show();
  Settle();
  return window;
}

// The archive the run packed, filtered to the demo's own files, one of them previewed.
bool ShowArchive(TVeskWindow& window) {
  window.resize(1000, 560);
  window.OpenArchives(
      {(fs::current_path() / "VeskOutput" / "Skyrim Special Edition" / "VeskFile.bsa").string()});
  window.findChild<QLineEdit*>(QStringLiteral("ArchiveFilter"))->setText(QStringLiteral("**/vesk/*"));
  auto* tree = window.findChild<QTreeView*>(QStringLiteral("ArchiveTree"));
  const QModelIndexList found =
      tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("menu.xml"),
                           1, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  tree->setCurrentIndex(found.front());
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: vesk_screenshots <source folder> <picture folder> <home folder>\n");
    return 2;
  }
  const QString pictures = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir().mkpath(pictures);
  const fs::path home = fs::absolute(argv[3]);
  const fs::path game = home / "Games" / "Skyrim Special Edition";
  fs::create_directories(game);
  fs::copy(fs::absolute(argv[1]) / "examples" / "Skyrim", game, fs::copy_options::recursive);
  fs::create_directories(home / "VeskFileTool");
  QDir::setCurrent(QString::fromStdString((home / "VeskFileTool").string()));
  vesk::app::TQtUserDialogs dialogs;

  WriteSettings(game.string(), "bWarnMissing=0\r\nbCompress=1\r\nbBinaryShare=1\r\n");
  auto window = ShowWindow(dialogs);
  Choose(*window, QStringLiteral("Skyrim Special Edition"));
  WaitFor([&] { return Idle(*window); });
  auto* pages = window->findChild<QTabWidget*>(QStringLiteral("MetaFrame"));
  const char* names[] = {"tool.png", "settings.png", "paths.png", "log.png"};
  bool saved = true;
  for (int page = 0; page < 4; ++page) {
    pages->setCurrentIndex(page);
    saved = Save(*window, pictures, names[page]) && saved;
  }
  window.reset();

  AddManyFiles(game / "Data");
  WriteSettings(game.string(), "bWarnMissing=0\r\nbCompress=1\r\nbAutoScroll=1\r\n");
  window = ShowWindow(dialogs);
  Choose(*window, QStringLiteral("Skyrim Special Edition"));
  WaitFor([&] { return Idle(*window); });
  window->findChild<QTabWidget*>(QStringLiteral("MetaFrame"))->setCurrentIndex(3);
  window->findChild<QPushButton*>(QStringLiteral("RunButton"))->click();
  auto* progress = window->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
  WaitFor([&] { return progress->value() >= 40; });
  saved = window->grab().save(pictures + QStringLiteral("/run.png")) && saved;
  WaitFor([&] { return Idle(*window); });
  saved = ShowArchive(*window) && Save(*window, pictures, "archives.png") && saved;
  window.reset();
  return saved ? 0 : 1;
}
