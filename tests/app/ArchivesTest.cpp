// The Archives page with real archives on disk and the real workers: the tree of each kind, the
// filter's patterns, previews, extraction of a selection (the same bytes as `vesk-archive
// extract`), cancel, Verify on a damaged archive, and an archive that cannot be read.
#include <QBuffer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/ArchiveView.h"
#include "app/ArchivesPage.h"
#include "app/FilePreview.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/AppTests.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace fs = std::filesystem;

namespace vesk::test {
namespace {

using app::TArchivesPage;
using app::TArchiveTreeModel;
using app::TArchiveView;

// One archive kind for treeOfEachKind; Name also becomes the archive's file name.
struct TKindCase {
  const char* Name;
  TBSArchiveType Type;
  const char* Extension;
  const char* Compression;  // of a compressed file
};

// Every archive here is written with compression requested. Morrowind's still expects "none",
// because its format stores files as they are.
const TKindCase kKinds[] = {
    {"morrowind", baTES3, "bsa", "none"}, {"oblivion", baTES4, "bsa", "zlib"},
    {"fo3", baFO3, "bsa", "zlib"},        {"sse", baSSE, "bsa", "LZ4"},
    {"fo4", baFO4, "ba2", "zlib"},
};

// The common content: six files in four folders, two of them nested below "meshes". Several tests
// rely on these counts and names, for example "(6 files)" in titles and "2 of 6 files are
// damaged", so a file added here changes their expected values.
std::map<std::string, Bytes> SmallFiles() {
  return {{"meshes\\armor\\iron.nif", MakeBytes(30000, 1)},
          {"meshes\\armor\\steel.nif", MakeBytes(20000, 2)},
          {"meshes\\clutter\\cup.nif", MakeBytes(5000, 3)},
          {"interface\\a.swf", MakeBytes(700, 4)},
          {"interface\\b.swf", MakeBytes(900, 5)},
          {"scripts\\readme.txt", ToBytes("Hello from the archive\nsecond line\n")}};
}

// Maps each file's path relative to the folder, with "/" on every system, to its full path. A
// folder that does not exist gives an empty map, so a cancel that comes before the first write is
// no error. Empty folders do not show up.
std::map<std::string, fs::path> FilesBelow(const fs::path& folder) {
  std::map<std::string, fs::path> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] = entry.path();
  return files;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The tests write real archives into the work folder, open them in a window and read the outcome
// from the tree model, the preview and the console lines. The helpers find the page, the view,
// rows and columns by name, so a test says what it looks for instead of where it stands.
// Extraction and Verify run on workers: those tests queue a folder if one is asked for, click, and
// call WaitIdle before they judge the result.
class ArchivesTest : public TWindowTest {
  Q_OBJECT

  TArchivesPage* Page(app::TVeskWindow& window) {
    return Control<TArchivesPage>(window, "SheetArchives");
  }
  TArchiveView* View(app::TVeskWindow& window) {
    TArchiveView* view = Page(window)->CurrentView();
    // qFatal ends the whole test program. A helper that returns a value cannot use QVERIFY, which
    // returns from a void function.
    if (!view) qFatal("no archive is shown");
    return view;
  }
  static QTreeView* Tree(TArchiveView* view) {
    return view->findChild<QTreeView*>(QStringLiteral("ArchiveTree"));
  }
  // The stored names of the files the tree shows, in name order.
  static std::vector<std::string> ShownNames(TArchiveView* view) {
    std::vector<std::string> names;
    for (std::uint32_t file : view->Model().ShownFiles())
      names.push_back(view->Model().Tree().StoredName(file));
    // Sorting takes the tree's own order out of the comparison, so expected lists must be in plain
    // byte order.
    return Sorted(names);
  }
  // Looks at direct children only; an invalid parent means the top level. A missing name gives an
  // invalid index, which as the parent of a further look-up would mean the top level again.
  static QModelIndex Child(const TArchiveTreeModel& model, const QModelIndex& parent,
                           const QString& name) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex index = model.index(row, 0, parent);
      if (index.data().toString() == name) return index;
    }
    return {};
  }
  // Searches by header text, so a test does not depend on where a column stands. A header that is
  // not there ends the program.
  static QString Cell(const TArchiveTreeModel& model, const QModelIndex& row, const char* header) {
    for (int column = 0; column < model.columnCount(); ++column)
      if (model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() ==
          QLatin1String(header))
        return row.siblingAtColumn(column).data().toString();
    qFatal("no column %s", header);
  }

 private slots:
  // Every kind opens into folders and files with sizes and compression, and the title names
  // the archive while the Archives page shows it.
  void treeOfEachKind() {
    for (const TKindCase& kind : kKinds) {
      const std::string path = WorkPath(std::string(kind.Name) + "." + kind.Extension);
      std::map<std::string, Bytes> files = SmallFiles();
      // The Morrowind archive therefore holds five files and has no "scripts" folder; the title's
      // count and the expected top level below follow from that.
      if (kind.Type == baTES3) files.erase("scripts\\readme.txt");
      WriteArchive(path, kind.Type, files, {.Compress = true});
      auto window = MakeWindow();
      window->OpenArchives({path});
      TArchiveView* view = View(*window);
      const TArchiveTreeModel& model = view->Model();
      // The first arg call fills %1 and %2 together, the second fills %3. For the "sse" case the
      // title begins "sse.bsa (6 files)".
      QCOMPARE(window->windowTitle(), QStringLiteral("%1.%2 (%3 files) \u2014 VeskFileTool")
                                          .arg(QLatin1String(kind.Name),
                                               QLatin1String(kind.Extension))
                                          .arg(files.size()));
      QStringList top;
      for (int row = 0; row < model.rowCount(); ++row) top << model.index(row, 0).data().toString();
      QStringList expectedTop = {QStringLiteral("interface"), QStringLiteral("meshes")};
      if (kind.Type != baTES3) expectedTop << QStringLiteral("scripts");
      QCOMPARE(top, expectedTop);
      const QModelIndex armor =
          Child(model, Child(model, {}, QStringLiteral("meshes")), QStringLiteral("armor"));
      QCOMPARE(model.rowCount(armor), 2);
      const QModelIndex iron = Child(model, armor, QStringLiteral("iron.nif"));
      QVERIFY2(iron.isValid(), kind.Name);
      // iron.nif holds 30000 bytes, and 30000 / 1024 is 29.3. The column shows the unpacked size,
      // as the archive was written with compression.
      QCOMPARE(Cell(model, iron, "Size"), QStringLiteral("29.3 KiB"));
      QCOMPARE(Cell(model, iron, "Compression"), QLatin1String(kind.Compression));
      // Going up from a row must give the same index that led down to it; views rely on this
      // agreement between index() and parent().
      QCOMPARE(iron.parent(), armor);
      QCOMPARE(ShownNames(view).size(), files.size());

      // Leaving the Archives page must bring the plain caption back although the archive stays
      // open.
      Control<QTabWidget>(*window, "MetaFrame")->setCurrentIndex(0);
      QCOMPARE(window->windowTitle(), QString::fromLatin1(app::TVeskWindow::kCaption));
    }
  }

  void textureArchiveShowsTextureFacts() {
    const std::string path = WorkPath("Textures.ba2");
    DDSFields bc1;
    // Width, height and mip count all differ, so a mix-up between the columns would show.
    bc1.Width = 64;
    bc1.Height = 32;
    bc1.Mips = 3;
    WriteTextureArchive(path, {{"textures\\a.dds", MakeTexture(bc1, 4)}}, {.Compress = true});
    auto window = MakeWindow();
    window->OpenArchives({path});
    TArchiveView* view = View(*window);
    const TArchiveTreeModel& model = view->Model();
    const QModelIndex texture =
        Child(model, Child(model, {}, QStringLiteral("textures")), QStringLiteral("a.dds"));
    QCOMPARE(Cell(model, texture, "Width"), QStringLiteral("64"));
    QCOMPARE(Cell(model, texture, "Height"), QStringLiteral("32"));
    QCOMPARE(Cell(model, texture, "Mips"), QStringLiteral("3"));
    QVERIFY(Cell(model, texture, "Format").contains(QStringLiteral("BC1")));
    QVERIFY(Control<QLabel>(*window, "ArchiveFacts")->text().contains(QStringLiteral("DX10")));

    // Making the row current is what fills the preview. Its text is read straight afterwards,
    // without waiting, so the preview has to be ready when this call returns.
    Tree(view)->setCurrentIndex(texture);
    auto* preview = view->findChild<app::TFilePreview*>();
    QVERIFY2(preview->Text().contains(QStringLiteral("Texture 64 x 32, 3 mip levels")),
             qPrintable(preview->Text()));
  }

  // The box takes the patterns of `vesk-archive list`; a plain word finds names holding it.
  void filterTakesTheListPatterns() {
    const std::string path = WorkPath("Filter.bsa");
    WriteArchive(path, baSSE, SmallFiles());
    auto window = MakeWindow();
    window->OpenArchives({path});
    TArchiveView* view = View(*window);
    // Cases with wildcards match the whole stored path, in any letter case and with either slash.
    // A plain word is looked for in the file name alone: "E" finds steel.nif and readme.txt but
    // not iron.nif, although "meshes" holds an "e" as well. An empty pattern shows everything.
    const struct {
      const char* Pattern;
      std::vector<std::string> Shown;
    } cases[] = {
        {"meshes/*/*.nif",
         {"meshes\\armor\\iron.nif", "meshes\\armor\\steel.nif", "meshes\\clutter\\cup.nif"}},
        {"MESHES\\ARMOR\\*", {"meshes\\armor\\iron.nif", "meshes\\armor\\steel.nif"}},
        {"**/*.swf", {"interface\\a.swf", "interface\\b.swf"}},
        {"*.swf", {}},  // `*` stays within one folder level
        {"interface/?.swf", {"interface\\a.swf", "interface\\b.swf"}},
        {"iron", {"meshes\\armor\\iron.nif"}},
        {"E", {"meshes\\armor\\steel.nif", "scripts\\readme.txt"}},
        {"", {"interface\\a.swf", "interface\\b.swf", "meshes\\armor\\iron.nif",
              "meshes\\armor\\steel.nif", "meshes\\clutter\\cup.nif", "scripts\\readme.txt"}},
    };
    // All cases run on the same view, so each filter has to replace the one before; the last,
    // empty one must bring back files that earlier ones hid.
    for (const auto& c : cases) {
      view->SetFilterText(QString::fromUtf8(c.Pattern));
      QCOMPARE(ShownNames(view), c.Shown);
      // The folders that hold nothing shown are gone from the tree.
      for (int row = 0; row < view->Model().rowCount(); ++row)
        QVERIFY(view->Model().rowCount(view->Model().index(row, 0)) > 0);
    }
  }

  // Rows follow the order chosen in the header through every filter, letter case aside, whatever
  // the archive's own order (here capitals first).
  void rowsKeepTheSortOrderThroughFilters() {
    const std::string path = WorkPath("Order.ba2");
    // The sizes make three different orders: the archive has C, D, a, b; by name the rows are a,
    // b, C, D; by size they are C, a, b, D. A row list in the wrong order cannot pass by chance.
    WriteArchive(path, baFO4,
                 {{"m\\C.nif", MakeBytes(100, 1)},
                  {"m\\D.nif", MakeBytes(400, 2)},
                  {"m\\a.dds", MakeBytes(200, 3)},
                  {"m\\b.nif", MakeBytes(300, 4)}});
    auto window = MakeWindow();
    window->OpenArchives({path});
    TArchiveView* view = View(*window);
    const TArchiveTreeModel& model = view->Model();
    const struct {
      const char* Column;
      Qt::SortOrder Order;
      const char* Filter;
      QStringList Rows;
    } cases[] = {
        {"Name", Qt::AscendingOrder, "", {"a.dds", "b.nif", "C.nif", "D.nif"}},
        {"Name", Qt::DescendingOrder, "", {"D.nif", "C.nif", "b.nif", "a.dds"}},
        {"Name", Qt::DescendingOrder, "m/*.nif", {"D.nif", "C.nif", "b.nif"}},
        {"Name", Qt::AscendingOrder, "m/*.nif", {"b.nif", "C.nif", "D.nif"}},
        {"Name", Qt::AscendingOrder, "m/?.*", {"a.dds", "b.nif", "C.nif", "D.nif"}},
        {"Size", Qt::AscendingOrder, "m/*.nif", {"C.nif", "b.nif", "D.nif"}},
        {"Size", Qt::AscendingOrder, "", {"C.nif", "a.dds", "b.nif", "D.nif"}},
        {"Size", Qt::DescendingOrder, "m/*", {"D.nif", "b.nif", "a.dds", "C.nif"}},
    };
    // The view keeps its filter from one case to the next, so sorting is also tried on a tree that
    // is already filtered.
    for (const auto& c : cases) {
      int column = 0;
      // Column must match a header exactly, as only a match ends this loop.
      while (model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() !=
             QLatin1String(c.Column))
        ++column;
      // The order is chosen before the filter changes, so the rows rebuilt for the new filter have
      // to take it over.
      Tree(view)->sortByColumn(column, c.Order);
      view->SetFilterText(QString::fromUtf8(c.Filter));
      const QModelIndex folder = Child(model, {}, QStringLiteral("m"));
      QStringList rows;
      for (int row = 0; row < model.rowCount(folder); ++row)
        rows << model.index(row, 0, folder).data().toString();
      QCOMPARE(rows, c.Rows);
    }
  }

  void previewShowsTextPicturesAndBytes() {
    QImage picture(8, 4, QImage::Format_RGB32);
    // The picture is saved as a real PNG in memory, so the preview has to decode it to report the
    // 8 x 4 pixels checked below.
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    picture.save(&buffer, "PNG");
    std::string longText;
    // Lines are added until the text is longer than the preview's limit. It ends less than one
    // line past it, so this also tests the cut close to the boundary.
    for (int i = 0; longText.size() <= app::TFilePreview::kTextLimit; ++i)
      longText += "line " + std::to_string(i) + "\n";
    const std::string path = WorkPath("Preview.ba2");
    WriteArchive(path, baFO4,
                 {{"docs\\notes.ini", ToBytes("[General]\nbFoo=1\n")},
                  {"docs\\long.txt", ToBytes(longText)},
                  {"interface\\red.png", Bytes(png.begin(), png.end())},
                  {"meshes\\a.nif", ToBytes("Gamebryo File Format")}},
                 {.Compress = true});
    auto window = MakeWindow();
    window->OpenArchives({path});
    TArchiveView* view = View(*window);
    auto* preview = view->findChild<app::TFilePreview*>();
    // Makes one file current by folder and name. The folder must be at the top level, and the
    // model is filled from the archive alone, so the same call serves every kind of preview.
    const auto show = [&](const QString& folder, const QString& file) {
      const TArchiveTreeModel& model = view->Model();
      Tree(view)->setCurrentIndex(Child(model, Child(model, {}, folder), file));
    };
    show(QStringLiteral("docs"), QStringLiteral("notes.ini"));
    QCOMPARE(preview->Kind(), app::TPreviewKind::pkText);
    QCOMPARE(preview->Text(), QStringLiteral("[General]\nbFoo=1\n"));
    show(QStringLiteral("docs"), QStringLiteral("long.txt"));
    QVERIFY(preview->Text().startsWith(QStringLiteral("line 0\nline 1\n")));
    // The closing note gives the size of the whole file, not of the part shown. The text is much
    // too long to print, so a failure reports only its last 80 characters.
    QVERIFY2(preview->Text().endsWith(QStringLiteral("[cut: the first 512.0 KiB of %1 are shown]")
                                          .arg(app::ShortSize(longText.size()))),
             qPrintable(preview->Text().right(80)));
    show(QStringLiteral("interface"), QStringLiteral("red.png"));
    QCOMPARE(preview->Kind(), app::TPreviewKind::pkImage);
    QVERIFY(preview->ShowsImage());
    QVERIFY(preview->Text().contains(QStringLiteral("8 x 4 pixels")));
    show(QStringLiteral("meshes"), QStringLiteral("a.nif"));
    QCOMPARE(preview->Kind(), app::TPreviewKind::pkHex);
    // A full row shows 16 bytes in hex and again as characters. The file's text has 20, so
    // "Gamebryo File Fo" fills the first row and "rmat" is left for the next, which is not
    // checked.
    QVERIFY2(preview->Text().startsWith(QStringLiteral(
                 "00000000  47 61 6d 65 62 72 79 6f 20 46 69 6c 65 20 46 6f  Gamebryo File Fo")),
             qPrintable(preview->Text()));
  }

  // A selected folder extracts exactly the files below it, with the bytes and the places that
  // `vesk-archive extract` gives them.
  void folderSelectionExtractsLikeTheCommandLine() {
    const std::string path = WorkPath("Select.bsa");
    WriteArchive(path, baSSE, SmallFiles(), {.Compress = true});
    auto window = MakeWindow();
    window->OpenArchives({path});
    TArchiveView* view = View(*window);
    const TArchiveTreeModel& model = view->Model();
    QTreeView* tree = Tree(view);
    const QModelIndex meshes = Child(model, {}, QStringLiteral("meshes"));
    // Only the folder's own row is selected, none of the files below it; the extraction must find
    // those itself. Select without Clear adds to the selection, so the second call keeps "meshes".
    tree->selectionModel()->select(meshes, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree->selectionModel()->select(Child(model, {}, QStringLiteral("scripts")),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The click opens the picker at once, so its answer must be waiting by then.
    fDialogs.Answers.push_back(WorkPath("window"));
    Click(*window, "ExtractSelectedButton");
    QVERIFY(WaitIdle(*window));

    QProcess cli;
    cli.start(QStringLiteral(VESK_ARCHIVE_EXE),
              {QStringLiteral("extract"), QString::fromStdString(path),
               QString::fromStdString(WorkPath("cli")),
               QStringLiteral("meshes/**"), QStringLiteral("scripts/*")});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    const auto fromWindow = FilesBelow(WorkPath("window"));
    const auto fromCli = FilesBelow(WorkPath("cli"));
    std::vector<std::string> names;
    for (const auto& [name, file] : fromWindow) names.push_back(name);
    // The map is ordered by name, so the list needs no sorting. Neither file below "interface" may
    // appear, as that folder was not selected.
    QCOMPARE(names, (std::vector<std::string>{"meshes/armor/iron.nif", "meshes/armor/steel.nif",
                                              "meshes/clutter/cup.nif", "scripts/readme.txt"}));
    // With equal counts, and each of the window's names found in the other map, both folders hold
    // the same set of files. A name missing there makes at() throw.
    QCOMPARE(fromCli.size(), fromWindow.size());
    for (const auto& [name, file] : fromWindow)
      QVERIFY2(ReadFileBytes(file) == ReadFileBytes(fromCli.at(name)), name.c_str());
    QVERIFY(window->ConsoleLines().last().contains(QStringLiteral("Extracted 4 of 4 files")));
  }

  // Cancel leaves the files not yet started alone and no file half-written: every file there
  // is whole, and nothing but the archive's files is there.
  void cancelLeavesNoHalfWrittenFile() {
    std::map<std::string, Bytes> files;
    // 400 files of 256 KiB make 100 MiB, spread over seven folders. The amount matters: the
    // workers must still be busy when the cancel arrives.
    for (int i = 0; i < 400; ++i)
      files["big\\" + std::to_string(i % 7) + "\\file" + std::to_string(i) + ".bin"] =
          MakeBytes(256 * 1024, static_cast<std::uint32_t>(i));
    const std::string path = WorkPath("Big.ba2");
    WriteArchive(path, baFO4, files, {.Compress = true});
    auto window = MakeWindow();
    window->OpenArchives({path});
    fDialogs.Answers.push_back(WorkPath("out"));
    Click(*window, "ExtractAllButton");
    // The button must be enabled as soon as the click on Extract returns. No events are processed
    // between the two clicks, so the cancel comes as early as it can.
    QVERIFY(Control<QPushButton>(*window, "CancelButton")->isEnabled());
    Click(*window, "CancelButton");
    QVERIFY(WaitIdle(*window));
    QVERIFY(!Control<QPushButton>(*window, "CancelButton")->isEnabled());
    const auto written = FilesBelow(WorkPath("out"));
    // If every file was written, the rest of the test would prove nothing about cancelling, so
    // that counts as a failure. No file at all is acceptable.
    QVERIFY2(written.size() < files.size(), "the cancel came too late to stop anything");
    for (const auto& [name, file] : written) {
      std::string stored = name;
      // FilesBelow gives names with "/", while the archive's names use "\".
      std::replace(stored.begin(), stored.end(), '/', '\\');
      // A leftover temporary or partial file under another name fails here; one cut short under
      // its proper name fails in the comparison below.
      QVERIFY2(files.count(stored) == 1, name.c_str());
      QVERIFY2(ReadFileBytes(file) == files.at(stored), name.c_str());
    }
    QVERIFY(window->ConsoleLines().last().contains(QStringLiteral("Extraction cancelled")));
  }

  // Verify marks each damaged file with what is wrong, and the others as whole: damaged data, and
  // a record whose name hash the game cannot find the file by.
  void verifyMarksDamagedFiles() {
    const std::string path = WorkPath("Damaged.ba2");
    WriteArchive(path, baFO4, SmallFiles(), {.Compress = true});
    // The intact archive is read once to learn where to do the damage, so the test does not depend
    // on the order or the packed sizes the writer chose.
    TBSArchive probe;
    probe.LoadFromFile(path);
    std::int64_t ironOffset = 0;
    std::int64_t cupRecord = 0;
    for (std::size_t i = 0; i < probe.FilesFO4().size(); ++i) {
      const TBSFileFO4& file = probe.FilesFO4()[i];
      if (file.Name == "meshes\\armor\\iron.nif") ironOffset = file.Offset;
      if (file.Name == "meshes\\clutter\\cup.nif")
        cupRecord = 24 + 36 * static_cast<std::int64_t>(i);
    }
    probe.Close();
    {
      // Opening for both reading and writing keeps the existing content; writing alone would empty
      // the file. The block closes the stream, so the changes are on disk before the window opens
      // the archive.
      std::fstream archive(path, std::ios::in | std::ios::out | std::ios::binary);
      // Overwrites eight bytes inside the packed data of iron.nif. Its record stays intact, so the
      // archive still opens and the damage shows only when the data is unpacked.
      archive.seekp(ironOffset + 40);
      archive.write("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
      archive.seekp(cupRecord);  // its name hash
      // The length is given because the text consists of NULs. The stored hash becomes 0, which
      // the message checked below shows as 0x00000000.
      archive.write("\0\0\0\0", 4);
    }
    auto window = MakeWindow();
    window->OpenArchives({path});
    TArchiveView* view = View(*window);
    Click(*window, "VerifyButton");
    QVERIFY(WaitIdle(*window));
    const TArchiveTreeModel& model = view->Model();
    const QModelIndex armor =
        Child(model, Child(model, {}, QStringLiteral("meshes")), QStringLiteral("armor"));
    QVERIFY(Cell(model, Child(model, armor, QStringLiteral("iron.nif")), "Verify")
                .startsWith(QStringLiteral("damaged: ")));
    // steel.nif lies in the same folder as the damaged iron.nif, so this shows that the mark
    // belongs to one file and does not spread to its neighbours.
    QCOMPARE(Cell(model, Child(model, armor, QStringLiteral("steel.nif")), "Verify"),
             QStringLiteral("OK"));
    const QModelIndex clutter =
        Child(model, Child(model, {}, QStringLiteral("meshes")), QStringLiteral("clutter"));
    QVERIFY(Cell(model, Child(model, clutter, QStringLiteral("cup.nif")), "Verify")
                .startsWith(QStringLiteral("damaged: name hash 0x00000000 does not match")));
    // Six files, one with damaged data and one with a wrong hash: both sorts of damage go into the
    // same count.
    QVERIFY(window->ConsoleLines().last().contains(QStringLiteral("2 of 6 files are damaged")));
  }

  // An archive that cannot be read gives the engine's message; the others still open.
  void unreadableArchiveGivesTheEngineMessage() {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // window reads it.
    std::ofstream(WorkPath("Junk.bsa"), std::ios::binary) << "this is no archive at all";
    WriteArchive(WorkPath("Good.bsa"), baSSE, SmallFiles());
    auto window = MakeWindow();
    // The unreadable archive comes first, so the good one opens only if the window carries on
    // after the failure.
    window->OpenArchives({WorkPath("Junk.bsa"), WorkPath("Good.bsa")});
    QCOMPARE(Page(*window)->ArchiveCount(), 1);
    QVERIFY2(window->ConsoleLines().contains(QString::fromStdString(
                 "Error: Cannot open " + WorkPath("Junk.bsa") + ": Unknown archive format")),
             qPrintable(window->ConsoleLines().join(QLatin1Char('\n'))));
    QVERIFY(window->StatusText().contains(QStringLiteral("Unknown archive format")));
  }

  // Several archives at once, picked together; opening one again shows its tab; closing one
  // lets it go.
  void severalArchivesOpenAndClose() {
    WriteArchive(WorkPath("One.bsa"), baSSE, SmallFiles());
    WriteArchive(WorkPath("Two.ba2"), baFO4, SmallFiles());
    auto window = MakeWindow();
    // One entry of FileAnswers answers one picker, so both paths go in together and a single click
    // opens two archives.
    fDialogs.FileAnswers.push_back({WorkPath("One.bsa"), WorkPath("Two.ba2")});
    Control<QTabWidget>(*window, "MetaFrame")->setCurrentWidget(Page(*window));
    Click(*window, "OpenArchiveButton");
    QCOMPARE(Page(*window)->ArchiveCount(), 2);
    // After several are opened together, the last one is shown.
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("Two.ba2 (6 files)")));
    window->OpenArchives({WorkPath("One.bsa")});
    // The count stays at two: the archive that is already open is brought to the front and not
    // loaded again.
    QCOMPARE(Page(*window)->ArchiveCount(), 2);
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("One.bsa (6 files)")));
    // A weak pointer watches the archive without keeping it alive; a shared one held here would
    // make the check below fail.
    const std::weak_ptr<TBSArchive> one = View(*window)->Archive();
    Page(*window)->CloseArchive(Control<QTabWidget>(*window, "ArchiveTabs")->currentIndex());
    // The archive must be gone when CloseArchive returns. No events run in between, so a view
    // whose deletion is put off must not hold on to it.
    QVERIFY(one.expired());
    QCOMPARE(Page(*window)->ArchiveCount(), 1);
    // Two.ba2 is the only tab left, so its index is now 0.
    Page(*window)->CloseArchive(0);
    // The Archives page is still in front, but with no archive open the title has nothing to name.
    QCOMPARE(window->windowTitle(), QString::fromLatin1(app::TVeskWindow::kCaption));
  }
};

}  // namespace vesk::test

// The macro defines a static object with a fixed name, so a source file can register only one test
// class. The text given here, namespace included, is the name the test program searches.
VESK_REGISTER_APP_TEST(vesk::test::ArchivesTest)
#include "ArchivesTest.moc"
