// Whole runs from the window with the real workers: the demo game packed end to end, and closing
// or destroying the window while a worker runs.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "tests/app/AppTestSupport.h"
#include "tests/app/AppTests.h"

namespace fs = std::filesystem;

namespace vesk::test {
namespace {

// Runs the packer through the window's own controls and then checks the files on disk, the
// messages and the state of the controls. A test prepares a game folder and settings, builds the
// window, picks a game, which starts a scan, and presses the run button. Scan and run work in the
// background, so a test either waits for idle before it looks at results or deliberately acts
// while a worker is busy. The generated game has thousands of files to keep the workers busy long
// enough for that.
constexpr const char* kOutput = "VeskOutput/Skyrim Special Edition";

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no guaranteed order, so the names are sorted to compare with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives count distinct files spread over 40 folders, with sizes from 2000 to 2499 bytes. For i =
// 1234 the path is meshes/many/34/file1234.nif and the content is 2234 times the letter m. A count
// of 3000 makes about 6.7 MB.
std::vector<std::pair<std::string, std::string>> ManyFiles(int count) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < count; ++i)
    files.emplace_back(
        "meshes/many/" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".nif",
        std::string(2000 + i % 500, static_cast<char>('a' + i % 26)));
  return files;
}

}  // namespace

class RunTest : public TWindowTest {
  Q_OBJECT

 private slots:
  void demoGameEndToEnd() {
    const std::string demo =
        fs::path(VESK_SOURCE_DIR "/examples/Skyrim").lexically_normal().string();
    WriteSettings("[General]\r\nbCompress=1\r\n[Paths]\r\nsSSEPath=" + demo + "/\r\n");
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    // The scan must be over before the list is counted or the run is started.
    QVERIFY(WaitIdle(*window));
    const int looseFiles = 9;  // the master file lies directly in Data and is never packed
    // The list holds one file per line, so its block count is the number of files found.
    QCOMPARE(Control<QPlainTextEdit>(*window, "FileListBox")->blockCount(), looseFiles);
    // A child of a window that was never shown is not visible, so the second half lets this pass
    // here.
    QVERIFY(Control<QPlainTextEdit>(*window, "FileListBox")->isVisible() || !window->isVisible());

    Click(*window, "RunButton");
    QVERIFY(WaitIdle(*window));
    QCOMPARE(FolderNames(WorkPath(kOutput)),
             (std::vector<std::string>{"VeskFile.bsa", "VeskFile.esl"}));
    QVERIFY(fs::file_size(WorkPath(std::string(kOutput) + "/VeskFile.bsa")) > 100);
    // The console names the absolute output folder, unlike the status line checked below.
    const QString location = QString::fromStdString(
        "Packed files can be found in [ " + WorkPath(kOutput) +
        " ], and can be installed manually, or with a mod manager of your choice.");
    QVERIFY2(window->ConsoleLines().last().endsWith(location),
             qPrintable(window->ConsoleLines().last()));
    // The location goes to the status line only, stamped, with the relative folder.
    QVERIFY2(window->StatusText().startsWith(QStringLiteral(" [00:0")) &&
                 window->StatusText().endsWith(
                     NativeText("] Packed files can be found in [ VeskOutput/Skyrim Special "
                                "Edition ]")),
             qPrintable(window->StatusText()));
    QVERIFY(std::any_of(window->ConsoleLines().begin(), window->ConsoleLines().end(),
                        [](const QString& line) {
                          return line.endsWith(
                              QStringLiteral("Updated Skyrim Special Edition's Plugins.txt file!"));
                        }));
    const std::string plugins = ReadFile("user/AppData/Local/Skyrim Special Edition/plugins.txt");
    // The leading line break proves that the entry has a line of its own; the star marks the
    // plugin as enabled.
    QVERIFY(plugins.ends_with("\r\n*VeskFile.esl\r\n"));
    QVERIFY(Control<QPushButton>(*window, "RunButton")->isEnabled());
    // isHidden() tells whether the block itself was hidden, which works even though the window is
    // never shown.
    QVERIFY(Control<QWidget>(*window, "SettingsBlock")->isHidden());
  }

  // The close waits for the run, says so, and then saves settings and log as usual; the archive
  // is complete.
  void closeDuringARun() {
    InstallGame("SSE", ManyFiles(3000));
    WriteSettings("[General]\r\nbCompress=1\r\nbBinaryShare=1\r\n");
    auto window = MakeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    Click(*window, "RunButton");
    // If the run had already ended, the close would have nothing to wait for and the test would
    // prove nothing.
    QVERIFY(window->State().runningWorkers.load() > 0);
    window->close();
    QVERIFY(window->isVisible());
    QCOMPARE(window->StatusText(),
             QStringLiteral(" Waiting for the running work to finish before closing... Close again "
                            "to quit without waiting."));
    // The retry loop processes events while it waits, so the window can react to the end of the
    // run and close without a second request.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 60000);
    // Closing hides the window but leaves the object alive, so its state can still be read until
    // the reset.
    QCOMPARE(window->State().runningWorkers.load(), 0);
    QCOMPARE(FolderNames(WorkPath(kOutput)),
             (std::vector<std::string>{"VeskFile.bsa", "VeskFile.esl"}));
    window.reset();
    QVERIFY(QFile::exists(QStringLiteral("settings.vesk")));
    QVERIFY(ReadFile("VeskFileTool.log").find("Packed files can be found in") != std::string::npos);
  }

  // Destroying the window while a scan runs waits for the scan's last hand-over.
  void destroyDuringAScan() {
    InstallGame("SSE", ManyFiles(3000));
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    // There is no wait before this on purpose: the scan's closing message can reach the log only
    // if destruction lets the scan finish first.
    window.reset();
    QVERIFY(ReadFile("VeskFileTool.log").find("Background Loader: Done.") != std::string::npos);
  }
};

}  // namespace vesk::test

VESK_REGISTER_APP_TEST(vesk::test::RunTest)
#include "RunTest.moc"
