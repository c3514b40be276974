// The window on a real X display (Xvfb in ./scripts/test): the program started with a saved path
// no path may hold, a game chosen and packed through mouse clicks on the visible controls, the
// console's view while the Log page is shown, close requests sent as a window manager sends
// them while a run hangs, and archives opened from the command line and by a drop.
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/ArchivesPage.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/AppTests.h"
#include "tests/app/XcbWindows.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace fs = std::filesystem;

namespace vesk::test {
namespace {

constexpr const char* kCaption = "Vesk File-senpai~!";
constexpr int kProcessTimeoutMs = 60000;
constexpr int kWaitMs = 30000;
constexpr const char* kHungRunChild = "hung-run";
constexpr const char* kHungFile = "Data/meshes/hang.nif";

// HOME, the data home and the Wine prefix point into the work folder: the program looks at no
// game of this machine's.
QProcessEnvironment IsolatedEnvironment(const std::string& work) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString folder = QString::fromStdString(work);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/home/data"));
  environment.insert(QStringLiteral("WINEPREFIX"), folder + QStringLiteral("/home/no-wine"));
  return environment;
}

// The process's main window once it is shown with that title; nothing when the process ends
// first.
std::optional<std::uint32_t> WaitForMainWindow(QProcess& process, TXcbWindows& display,
                                               const std::string& title = kCaption) {
  QElapsedTimer timer;
  timer.start();
  while (process.state() != QProcess::NotRunning && timer.elapsed() < kProcessTimeoutMs) {
    if (const auto window = display.FindWindow(process.processId(), title)) return window;
    process.waitForFinished(50);
  }
  return std::nullopt;
}

QString Output(QProcess& process) {
  return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

void ClickAt(QWidget* widget, QPoint at = {}) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                    at.isNull() ? widget->rect().center() : at);
}

// Opens the combo's list with a click and clicks the game's row in it.
bool ClickGame(app::TVeskWindow& window, const QString& game) {
  auto* combo = window.findChild<QComboBox*>(QStringLiteral("GameSelect"));
  const int row = combo->findText(game);
  if (row < 0 || !combo->isVisible() || !combo->isEnabled()) return false;
  ClickAt(combo);
  QAbstractItemView* list = combo->view();
  if (!QTest::qWaitFor([&] { return list->isVisible(); }, kWaitMs)) return false;
  // The list ignores a release that comes as quickly as the second half of a double click.
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  ClickAt(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
  return QTest::qWaitFor([&] { return !list->isVisible(); }, kWaitMs) &&
         combo->currentIndex() == row;
}

void ClickTab(app::TVeskWindow& window, const QString& caption) {
  auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("MetaFrame"))->findChild<QTabBar*>();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == caption) ClickAt(tabs, tabs->tabRect(i).center());
}

bool ClickButton(app::TVeskWindow& window, const char* name) {
  auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
  if (!button->isVisible() || !button->isEnabled()) return false;
  ClickAt(button);
  return true;
}

// The child of secondCloseRequestDuringAHungRun, in the work folder the test prepared: chooses
// the game, turns one listed file into a pipe nobody writes to, so that the packing run hangs
// opening it, presses Create Archive and then serves the window until the process is ended.
int HungRunChild(const std::vector<std::string>&) {
  TTestRegistry registry;
  TTestFolders folders;
  folders.Root = (fs::current_path() / "user").string();
  TScriptedDialogs dialogs;
  app::TVeskWindow window(games::TGameEnvironment{&registry, &folders}, dialogs);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window, kWaitMs) ||
      !ClickGame(window, QStringLiteral("Skyrim Special Edition")) ||
      !TWindowTest::WaitIdle(window)) {
    std::cerr << "could not choose the game\n";
    std::_Exit(3);
  }
  const fs::path hung = fs::path("games/Skyrim Special Edition") / kHungFile;
  fs::remove(hung);
  if (mkfifo(hung.c_str(), 0600) != 0 || !ClickButton(window, "RunButton")) {
    std::cerr << "could not start the run\n";
    std::_Exit(3);
  }
  std::cout << "packing" << std::endl;
  QApplication::exec();
  // Only the window's second close request may end this process; it never returns here.
  std::cerr << "the window closed although the run still hangs\n";
  std::_Exit(4);
}

}  // namespace

class DisplayTest : public TWindowTest {
  Q_OBJECT

 private slots:
  // The real program, started with a root and a packer path that hold a NUL (the packer's path
  // names an existing file up to the NUL): both count as not found, and the window comes up and
  // closes normally, saving the emptied paths.
  void startUpWithAnInvalidSavedPath() {
    std::ofstream(WorkPath("Archive2.exe")) << "packer";
    WriteSettings("[Paths]\r\nsFO4Path=" + std::string("bad\0root/", 9) +
                  "\r\nsArchivePath=" + WorkPath("Archive2.exe") + std::string("\0/x", 3) + "\r\n");
    TXcbWindows display;
    QProcess program;
    program.setProcessEnvironment(IsolatedEnvironment(WorkPath("")));
    program.setWorkingDirectory(QString::fromStdString(WorkPath("")));
    program.start(QStringLiteral(VESK_PROGRAM), {});
    const std::optional<std::uint32_t> window = WaitForMainWindow(program, display);
    QVERIFY2(window, qPrintable(QStringLiteral("no window; the program said: ") + Output(program)));
    display.RequestClose(*window);
    QVERIFY(program.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const std::string log = ReadFile("VeskFileTool.log");
    for (const char* line : {"\r\nFallout 4's manually specificed path is incorrect!\r\n",
                             "\r\nFallout 4 was not detected! Run its launcher to restore "
                             "registry keys.\r\n",
                             "\r\nArchive2's manually specificed path is incorrect!\r\n",
                             "\r\nArchive2 was not detected!"})
      QVERIFY2(log.find(line) != std::string::npos, line);
    const std::string settings = ReadFile("settings.vesk");
    QVERIFY(settings.find("\r\nsFO4Path=\r\n") != std::string::npos);
    QVERIFY(settings.find("\r\nsArchivePath=\r\n") != std::string::npos);
  }

  void chooseAndPackTheDemoByClicks() {
    const std::string demo = fs::path(VESK_SOURCE_DIR "/examples/Skyrim").lexically_normal();
    WriteSettings("[General]\r\nbWarnMissing=0\r\n[Paths]\r\nsSSEPath=" + demo + "/\r\n");
    auto window = MakeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), kWaitMs));
    QVERIFY(ClickGame(*window, QStringLiteral("Skyrim Special Edition")));
    QVERIFY(WaitIdle(*window));
    auto* files = Control<QPlainTextEdit>(*window, "FileListBox");
    QVERIFY(files->isVisible());
    QCOMPARE(files->blockCount(), 9);  // the master file lies directly in Data: never packed

    QVERIFY(ClickButton(*window, "RunButton"));
    QVERIFY(WaitIdle(*window));
    const fs::path output = WorkPath("VeskOutput/Skyrim Special Edition");
    QVERIFY(fs::file_size(output / "VeskFile.bsa") > 100);
    QVERIFY(fs::exists(output / "VeskFile.esl"));
    QVERIFY2(window->ConsoleLines().last().contains(QStringLiteral("Packed files can be found in")),
             qPrintable(window->ConsoleLines().last()));
    QVERIFY(Control<QPushButton>(*window, "RunButton")->isEnabled());
  }

  // Without auto-scroll the view stays where the user left it: at the start on the first
  // display, and at the bottom, scrolled sideways, while lines are added and extended.
  void consoleKeepsItsViewWithoutAutoScroll() {
    auto window = MakeWindow();
    for (int i = 0; i < 60; ++i) window->AddMessage("line " + std::to_string(i), false, false);
    window->AddMessage("last " + std::string(300, 'x'), false, false);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), kWaitMs));
    ClickTab(*window, QStringLiteral("Log"));
    auto* console = Control<QPlainTextEdit>(*window, "Console");
    QVERIFY(QTest::qWaitFor([&] { return console->isVisible(); }, kWaitMs));
    QTest::qWait(100);
    QScrollBar* vertical = console->verticalScrollBar();
    QScrollBar* horizontal = console->horizontalScrollBar();
    QVERIFY(vertical->maximum() > 0 && horizontal->maximum() > 0);
    QCOMPARE(vertical->value(), 0);
    QCOMPARE(horizontal->value(), 0);

    vertical->setValue(vertical->maximum());
    horizontal->setValue(horizontal->maximum() / 2);
    const int bottom = vertical->value();
    const int sideways = horizontal->value();
    for (int i = 0; i < 5; ++i) window->AddMessage("more " + std::to_string(i), false, false);
    window->AppendMessage(" and more");
    QTest::qWait(100);
    QVERIFY(vertical->maximum() > bottom);
    QCOMPARE(vertical->value(), bottom);
    QCOMPARE(horizontal->value(), sideways);

    Control<QCheckBox>(*window, "SettingAutoScroll")->setChecked(true);
    window->AddMessage("followed", false, false);
    QTest::qWait(100);
    QCOMPARE(vertical->value(), vertical->maximum());
  }

  // "VeskFileTool A.bsa B.ba2" comes up on the Archives page with both open, the title naming
  // the one shown; closing it ends the program normally.
  void startsWithArchivesFromTheCommandLine() {
    WriteArchive(WorkPath("A.bsa"), baSSE, {{"meshes\\a.nif", ToBytes("mesh")}});
    WriteArchive(WorkPath("B.ba2"), baFO4,
                 {{"meshes\\a.nif", ToBytes("mesh")}, {"meshes\\b.nif", ToBytes("other")}});
    TXcbWindows display;
    QProcess program;
    program.setProcessEnvironment(IsolatedEnvironment(WorkPath("")));
    program.setWorkingDirectory(QString::fromStdString(WorkPath("")));
    program.start(QStringLiteral(VESK_PROGRAM), {QStringLiteral("A.bsa"),
                                                 QString::fromStdString(WorkPath("B.ba2"))});
    const std::optional<std::uint32_t> window =
        WaitForMainWindow(program, display, "B.ba2 (2 files) \u2014 VeskFileTool");
    QVERIFY2(window, qPrintable(QStringLiteral("no window; the program said: ") + Output(program)));
    display.RequestClose(*window);
    QVERIFY(program.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(program.exitCode(), 0);
  }

  // Archives dropped on the shown window open on the Archives page; other files are refused.
  void droppedArchiveOpens() {
    WriteArchive(WorkPath("Dropped.bsa"), baSSE, {{"meshes\\a.nif", ToBytes("mesh")}});
    std::ofstream(WorkPath("notes.txt")) << "not an archive";
    auto window = MakeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), kWaitMs));
    const auto drop = [&](const std::string& file) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(QString::fromStdString(WorkPath(file)))});
      const QPoint at = window->rect().center();
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window.get(), &enter);
      if (!enter.isAccepted()) return false;
      QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window.get(), &dropped);
      return dropped.isAccepted();
    };
    QVERIFY(!drop("notes.txt"));
    QCOMPARE(window->windowTitle(), QString::fromLatin1(kCaption));
    QVERIFY(drop("Dropped.bsa"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Dropped.bsa (1 file) \u2014 VeskFileTool"));
    QCOMPARE(Control<app::TArchivesPage>(*window, "SheetArchives")->ArchiveCount(), 1);
    QVERIFY(Control<app::TArchivesPage>(*window, "SheetArchives")->isVisible());
  }

  // The first close request waits for the hung run; the second saves settings and log, notes
  // the unfinished work in the log and ends the process, whose worker never comes back.
  void secondCloseRequestDuringAHungRunQuits() {
    const std::string root = MakeGameRoot("Skyrim Special Edition", "Skyrim",
                                          {{"meshes/a.nif", "mesh"}, {"meshes/hang.nif", "mesh"}});
    WriteSettings("[General]\r\nbWarnMissing=0\r\n[Paths]\r\nsSSEPath=" + root + "/\r\n");
    TXcbWindows display;
    QProcess child;
    child.setProcessEnvironment(IsolatedEnvironment(WorkPath("")));
    child.setWorkingDirectory(QString::fromStdString(WorkPath("")));
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::fromLatin1(kHungRunChild)});
    QElapsedTimer timer;
    timer.start();
    while (!child.canReadLine() && child.state() != QProcess::NotRunning &&
           timer.elapsed() < kProcessTimeoutMs)
      child.waitForReadyRead(100);
    QVERIFY2(child.readLine().trimmed() == "packing", qPrintable(Output(child)));
    const std::optional<std::uint32_t> window = WaitForMainWindow(child, display);
    QVERIFY(window);

    display.RequestClose(*window);
    QVERIFY2(!child.waitForFinished(2000), qPrintable(Output(child)));
    display.RequestClose(*window);
    QVERIFY(child.waitForFinished(kProcessTimeoutMs));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(Output(child)));

    QVERIFY(ReadFile("settings.vesk").find("\r\nsSSEPath=" + root + "/\r\n") != std::string::npos);
    const std::string log = ReadFile("VeskFileTool.log");
    QVERIFY(log.find("\r\nSelected Game Mode: Skyrim Special Edition\r\n") != std::string::npos);
    QVERIFY2(log.ends_with("\r\nQuit while work was still running; it was stopped unfinished.\r\n"),
             log.c_str());
    QVERIFY(!fs::exists(WorkPath("VeskOutput/Skyrim Special Edition/VeskFile.bsa")));
    // Nothing the run had begun is left: no folder of its new files, no half-written archive.
    QVERIFY(!fs::exists(WorkPath("VeskOutput")) || fs::is_empty(WorkPath("VeskOutput")));
    fs::remove(root + "/" + kHungFile);
  }
};

}  // namespace vesk::test

VESK_REGISTER_APP_TEST(vesk::test::DisplayTest)
VESK_REGISTER_APP_CHILD(vesk::test::kHungRunChild, vesk::test::HungRunChild)
#include "DisplayTest.moc"
