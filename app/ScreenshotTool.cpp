// Takes the README's pictures of the window: each page with the demo game chosen, and the Log
// page during a packing run. Run it under a display server (scripts/screenshots uses Xvfb):
//   vesk_screenshots <source folder> <picture folder>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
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
std::string MakeLargeGame(const fs::path& folder) {
  const fs::path data = folder / "Data";
  fs::create_directories(data);
  std::ofstream(data / "Skyrim.esm") << "master";
  for (int i = 0; i < 6000; ++i) {
    const fs::path file = data / "meshes" / "landscape" / ("set" + std::to_string(i % 60)) /
                          ("rock" + std::to_string(i) + ".nif");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(20000 + i % 4000, char('a' + i % 26));
  }
  return folder.string();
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

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: vesk_screenshots <source folder> <picture folder>\n");
    return 2;
  }
  const std::string demo = (fs::absolute(argv[1]) / "examples" / "Skyrim").lexically_normal();
  const QString pictures = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir().mkpath(pictures);
  QTemporaryDir work;
  QDir::setCurrent(work.path());
  vesk::app::TQtUserDialogs dialogs;

  WriteSettings(demo, "bWarnMissing=0\r\nbCompress=1\r\nbBinaryShare=1\r\n");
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

  const std::string large = MakeLargeGame(fs::path(work.path().toStdString()) / "Large Game");
  WriteSettings(large, "bWarnMissing=0\r\nbCompress=1\r\nbAutoScroll=1\r\n");
  window = ShowWindow(dialogs);
  Choose(*window, QStringLiteral("Skyrim Special Edition"));
  WaitFor([&] { return Idle(*window); });
  window->findChild<QTabWidget*>(QStringLiteral("MetaFrame"))->setCurrentIndex(3);
  window->findChild<QPushButton*>(QStringLiteral("RunButton"))->click();
  auto* progress = window->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
  WaitFor([&] { return progress->value() >= 40; });
  saved = window->grab().save(pictures + QStringLiteral("/run.png")) && saved;
  WaitFor([&] { return Idle(*window); });
  window.reset();
  return saved ? 0 : 1;
}
