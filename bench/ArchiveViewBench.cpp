// Figures for the window's archive browser on an archive of many small files: opening it (the
// tables read, the tree's model built, the view laid out), each keystroke of a filter typed
// into its box, and selecting every file shown; with the time of each step and the memory the
// browser took beyond the window without an archive.
//   QT_QPA_PLATFORM=offscreen vesk_archive_view_bench [work folder] [files, default 100000]
#include <malloc.h>

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ArchiveView.h"
#include "archive/ReadWriteSync.h"
#include "bench/BenchSupport.h"

namespace fs = std::filesystem;
using namespace vesk;
using vesk::bench::TStopwatch;

namespace {

// Resident memory now, in MiB (the peak would keep what building the archive took).
double CurrentRssMiB() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0;
  double resident = 0;
  statm >> pages >> resident;
  return resident * 4096.0 / (1024.0 * 1024.0);
}

// 100 files a folder, three levels deep, as a mod's meshes and textures lie.
std::vector<std::string> Names(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    names.push_back("meshes\\set" + std::to_string(i / 10'000) + "\\group" +
                    std::to_string(i / 100 % 100) + "\\file" + std::to_string(i) +
                    (i % 3 == 0 ? ".dds" : ".nif"));
  return names;
}

fs::path MakeArchive(const fs::path& work, std::size_t count, TBSArchiveType type,
                     const char* name) {
  const fs::path path = work / (std::to_string(count) + "-" + name);
  if (fs::exists(path)) return path;
  fs::create_directories(work);
  std::vector<std::string> names = Names(count);
  TBSArchive archive;
  archive.SetCompress(true);
  archive.CreateArchive(path.string(), type, names);
  const std::vector<std::uint8_t> data = bench::MakeTextLike(600, 1);
  for (const std::string& file : names) archive.AddFile(file, data);
  archive.Save();
  return path;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void Bench(const fs::path& path, const char* label) {
  std::printf("%s, %s:\n", label, path.filename().string().c_str());
  malloc_trim(0);  // what an earlier run freed is given back, so it does not hide this one's
  const double before = CurrentRssMiB();
  TStopwatch open;
  auto archive = std::make_shared<TBSArchive>();
  archive->LoadFromFile(path.string());
  archive->Sync = std::make_shared<TMutexSync>();
  const double tables = CurrentRssMiB() - before;
  auto view = std::make_unique<app::TArchiveView>(archive);
  view->resize(1000, 700);
  view->show();
  Settle();
  std::printf("  open and show: %.3f s; memory %.1f MiB (tables %.1f MiB)\n", open.Seconds(),
              CurrentRssMiB() - before, tables);
  auto* tree = view->findChild<QTreeView*>();
  auto* filter = view->findChild<QLineEdit*>(QStringLiteral("ArchiveFilter"));
  double slowest = 0;
  const QString typed = QStringLiteral("**/*5*.nif");
  for (qsizetype length = 1; length <= typed.size(); ++length) {
    TStopwatch key;
    filter->setText(typed.left(length));
    Settle();
    slowest = std::max(slowest, key.Seconds());
  }
  std::printf("  typing \"%s\": slowest keystroke %.1f ms\n", qPrintable(typed), slowest * 1000);
  for (const QString& text : {QStringLiteral("file12345"), QString()}) {
    TStopwatch key;
    filter->setText(text);
    Settle();
    std::printf("  filter \"%s\": %.1f ms\n", qPrintable(text), key.Seconds() * 1000);
  }
  TStopwatch select;
  tree->selectAll();
  const std::size_t selected = view->SelectedFiles().size();
  Settle();
  std::printf("  select all: %.1f ms (%zu files)\n", select.Seconds() * 1000, selected);
  std::printf("  memory with the archive open: %.1f MiB beyond the window without it\n",
              CurrentRssMiB() - before);
}

}  // namespace

int main(int argc, char** argv) {
  bench::HandleOptions(argc, argv,
                       "vesk_archive_view_bench [work folder] [files, default 100000]\n"
                       "Opens, filters and selects an archive of many files in the browser.");
  QApplication application(argc, argv);
  const fs::path work = bench::WorkFolderArgument(argc, argv, "vesk-archive-view-bench");
  const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 100'000;
  Bench(MakeArchive(work, count, baFO4, "general.ba2"), "general BA2");
  Bench(MakeArchive(work, count, baSSE, "sse.bsa"), "BSA 105");
  return 0;
}
