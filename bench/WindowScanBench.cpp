// Figures for a scan through the real window (offscreen): choosing the game until the window is
// idle again, with every hand-over a blocking queued call to the window's thread; time, page
// faults and peak memory of each scan. Runs on the folder vesk_scan_bench builds, so the two
// figures compare the window with a counting port.
//   QT_QPA_PLATFORM=offscreen vesk_window_scan_bench [work folder] [files]
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/QtUserDialogs.h"
#include "app/VeskWindow.h"
#include "bench/BenchSupport.h"

namespace fs = std::filesystem;

namespace {

void WaitIdle(const vesk::app::TVeskWindow& window) {
  const auto& state = window.State();
  while (state.runningWorkers.load() > 0 || state.isBuildingFileList.load()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  vesk::bench::HandleOptions(argc, argv,
                             "vesk_window_scan_bench [work folder] [files, default 100000]\n"
                             "Scans a generated folder of small files through the real window.");
  QApplication application(argc, argv);
  const fs::path work =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vesk-scan-bench";
  const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 100'000;
  if (!fs::exists(work / ("complete-" + std::to_string(count)))) {
    std::fprintf(stderr, "run vesk_scan_bench %s %zu first: it builds the folder\n",
                 work.string().c_str(), count);
    return 1;
  }
  // The master file makes the folder a game root; it lies directly in Data and is never packed.
  std::ofstream(work / "Data" / "Skyrim.esm") << "master";
  QTemporaryDir folder;
  fs::current_path(folder.path().toStdString());
  std::ofstream("settings.vesk") << "[General]\r\nbWarnMissing=0\r\nbSaveLog=0\r\n[Paths]\r\n"
                                 << "sSSEPath=" << fs::absolute(work).string() << "/\r\n";

  vesk::app::TQtUserDialogs dialogs;
  vesk::app::TVeskWindow window(vesk::games::TGameEnvironment::System(), dialogs);
  window.show();
  QCoreApplication::processEvents();
  auto* combo = window.findChild<QComboBox*>(QStringLiteral("GameSelect"));
  auto* refresh = window.findChild<QPushButton*>(QStringLiteral("RefreshButton"));
  for (int run = 0; run < 3; ++run) {
    const vesk::bench::TRunMeter meter;
    if (run == 0) {
      combo->setCurrentIndex(1);
      emit combo->activated(1);
    } else {
      refresh->click();
    }
    WaitIdle(window);
    const vesk::bench::TRunCost cost = meter.Stop();
    std::printf("window scan of %zu files: %zu kept\n  %s\n", count,
                window.State().archiveList.size(), vesk::bench::Describe(cost).c_str());
  }
  return 0;
}
