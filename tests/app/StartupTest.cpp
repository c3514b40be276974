// Start-up: detection, the saved roots' second chance, the warnings, the combo, the packer, and
// the controls as the window shows them.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>

#include "app/AppIcon.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/AppTests.h"

namespace vesk::test {
namespace {

// Object names of the six game path edits, one per game. The Archive2 path edit is not among them,
// so a loop over this list leaves it unchecked.
const char* const kPathEdits[] = {"SettingFO76Path", "SettingFO4Path",   "SettingSSEPath",
                                  "SettingTES5Path", "SettingFO4VRPath", "SettingSSEVRPath"};

// Reads the items from index 0 upwards, so a comparison with the result checks their order as well
// as their text, the placeholder at the top included.
QStringList ComboItems(app::TVeskWindow& window) {
  auto* combo = window.findChild<QComboBox*>(QStringLiteral("GameSelect"));
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

}  // namespace

// Qt Test runs each private slot as a case of its own. A case that needs an installed game, a game
// folder or a settings file makes it before MakeWindow, because by the time the window is returned
// its combo, path edits and console already show the outcome of start-up.
class StartupTest : public TWindowTest {
  Q_OBJECT

 private slots:
  // The barest start: nothing installed and nothing saved. It pins the whole console text, so a
  // change to the wording or order of a start-up message has to be made here too.
  void noGamesNoSettings() {
    auto window = MakeWindow();
    QCOMPARE(ComboItems(*window), QStringList{QStringLiteral("<select game>")});
    // With only the placeholder in the combo there is no game to work on, so the buttons that act
    // on one must be disabled.
    for (const char* name : {"RunButton", "RefreshButton", "SelectButton"})
      QVERIFY(!Control<QPushButton>(*window, name)->isEnabled());
    QVERIFY(!Control<QCheckBox>(*window, "SettingDataManual")->isEnabled());
    QVERIFY(!Control<QCheckBox>(*window, "SettingArchive2")->isEnabled());
    for (const char* name : kPathEdits)
      QVERIFY(Control<QLineEdit>(*window, name)->text().isEmpty());

    const QStringList& console = window->ConsoleLines();
    QVERIFY(console.front().startsWith(QStringLiteral("VeskFileTool (0.1.0.0) starting session ")));
    // The rest of the header line is not compared, only measured: exactly 19 characters must
    // follow the fixed text.
    QCOMPARE(console.front().size(),
             QStringLiteral("VeskFileTool (0.1.0.0) starting session ").size() + 19);
    QStringList expected;
    // Each game gives two lines in a row, first about the saved path and then about detection. Six
    // games make twelve lines, and Archive2 adds two more after them.
    for (const char* game : {"Skyrim", "Skyrim Special Edition", "Skyrim VR", "Fallout 4",
                             "Fallout 4 VR", "Fallout 76"}) {
      const QString name = QString::fromLatin1(game);
      expected << name + QStringLiteral("'s manually specificed path is incorrect!");
      // Only the hint at the end depends on the game: Fallout 76 is sent to the Bethesda.net
      // Launcher, the other five to their own launcher.
      expected << name + QStringLiteral(" was not detected!") +
                      (name == QStringLiteral("Fallout 76")
                           ? QStringLiteral(" Run Scan and Repair in the Bethesda.net Launcher to "
                                            "restore registry keys.")
                           : QStringLiteral(" Run its launcher to restore registry keys."));
    }
    expected << QStringLiteral("Archive2's manually specificed path is incorrect!")
             << QStringLiteral(
                    "Archive2 was not detected! Fallout 76 texture building will be "
                    "done with the built-in packer.");
    // mid(1) leaves out the session header. The lists are compared whole, so an extra, absent or
    // misplaced warning fails the test.
    QCOMPARE(console.mid(1), expected);
    QCOMPARE(window->StatusText(),
             QStringLiteral(" I-it's not like I want to pack your files or anything!!"));
  }

  // No game is installed here either, so without the setting the console would hold the header and
  // fourteen warnings, as in noGamesNoSettings. With it a single line remains.
  void warningsOffLeaveOnlyTheHeader() {
    WriteSettings("[General]\r\nbWarnMissing=0\r\n");
    auto window = MakeWindow();
    QCOMPARE(window->ConsoleLines().size(), 1);
  }

  // The game folder is made with MakeGameRoot and not with InstallGame, so the saved path is the
  // only thing that can bring the game into the combo.
  void savedRootIsASecondChance() {
    const std::string root = MakeGameRoot("Saved SSE", "Skyrim");
    WriteSettings("[Paths]\r\nsSSEPath=" + root + "/\r\n");
    auto window = MakeWindow();
    QCOMPARE(ComboItems(*window), (QStringList{QStringLiteral("<select game>"),
                                               QStringLiteral("Skyrim Special Edition")}));
    // The saved text keeps its own separator; none is added after it.
    QCOMPARE(Control<QLineEdit>(*window, "SettingSSEPath")->text(),
             QString::fromStdString(root + "/"));
    // Both warnings about a game begin with its name, so one prefix rules out the pair. The lines
    // for plain Skyrim begin with "Skyrim's" or "Skyrim was" and do not match the longer name.
    for (const QString& line : window->ConsoleLines())
      QVERIFY2(!line.startsWith(QStringLiteral("Skyrim Special Edition")), qPrintable(line));
  }

  // Both folders exist and look like the game, so the saved one loses because of precedence and
  // not because it is unusable.
  void detectedRootWinsOverSavedOne() {
    const std::string detected = InstallGame("TES5");
    const std::string saved = MakeGameRoot("Elsewhere", "Skyrim");
    WriteSettings("[Paths]\r\nsTES5Path=" + saved + "/\r\n");
    auto window = MakeWindow();
    QCOMPARE(Control<QLineEdit>(*window, "SettingTES5Path")->text(), NativeText(detected + "/"));
    // The window has to be gone before the file is read, so that whatever it saves up to its
    // destruction is counted.
    window.reset();
    // The search text runs up to the line end, so a longer path that merely begins with the
    // detected root would not match. The saved root has been replaced in the file, not just in the
    // edit.
    QVERIFY(ReadFile("settings.vesk").find("sTES5Path=" + Native(detected + "/") + "\r\n") !=
            std::string::npos);
  }

  // Fallout 4 is installed first and still comes second in the combo, which shows that the order
  // of installation does not decide the order of the items.
  void comboFollowsTableOrder() {
    InstallGame("FO4");
    InstallGame("SSEVR");
    auto window = MakeWindow();
    QCOMPARE(ComboItems(*window),
             (QStringList{QStringLiteral("<select game>"), QStringLiteral("Skyrim VR"),
                          QStringLiteral("Fallout 4")}));
  }

  // Two packers are on offer: one in the Tools folder of the detected Fallout 4, the other named
  // in the settings. The first must win, although the saved path points to an existing file as
  // well.
  void archive2BelowFallout4Wins() {
    const std::string root = InstallGame("FO4");
    const std::string packer = root + "/Tools/Archive2/Archive2.exe";
    std::filesystem::create_directories(root + "/Tools/Archive2");
    QFile file(QString::fromStdString(packer));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Nothing is written to the file. An empty Archive2.exe is enough here, since the test depends
    // on its being found and never starts it.
    file.close();
    const std::string other = WorkPath("Archive2.exe");
    // The unnamed QFile creates the file when it is opened and closes it again at the end of the
    // statement.
    QFile(QString::fromStdString(other)).open(QIODevice::WriteOnly);
    WriteSettings("[Paths]\r\nsArchivePath=" + other + "\r\n");
    auto window = MakeWindow();
    QCOMPARE(Control<QLineEdit>(*window, "SettingArchivePath")->text(), NativeText(packer));
    // The counterpart of noGamesNoSettings, where the same box is disabled because no packer was
    // found.
    QVERIFY(Control<QCheckBox>(*window, "SettingArchive2")->isEnabled());
    for (const QString& line : window->ConsoleLines())
      QVERIFY2(!line.startsWith(QStringLiteral("Archive2")), qPrintable(line));
  }

  // Runs with no game and no settings file, so the states checked here are the defaults. The
  // controls are looked up by object name, which makes those names as binding as the captions.
  void controlsAsDesigned() {
    auto window = MakeWindow();
    QCOMPARE(window->objectName(), QStringLiteral("VeskWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Vesk File-senpai~!"));
    auto* pages = Control<QTabWidget>(*window, "MetaFrame");
    QCOMPARE(pages->tabPosition(), QTabWidget::South);
    QCOMPARE(pages->currentIndex(), 0);
    const QStringList tabs = {QStringLiteral("Tool"), QStringLiteral("Settings"),
                              QStringLiteral("Paths"), QStringLiteral("Log")};
    const QStringList sheets = {QStringLiteral("SheetEditor"), QStringLiteral("SheetSettings"),
                                QStringLiteral("SheetPaths"), QStringLiteral("SheetLog")};
    // The caption and the page's object name are checked at the same index, so tabs that trade
    // places fail even if each page keeps its own caption.
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(pages->tabText(i), tabs[i]);
      QCOMPARE(pages->widget(i)->objectName(), sheets[i]);
    }
    // The columns are object name, caption, checked and enabled. Two boxes start checked,
    // SettingSaveLog and SettingWarnMissing, and two start disabled, SettingDataManual and
    // SettingArchive2.
    const std::vector<std::tuple<const char*, const char*, bool, bool>> boxes = {
        {"SettingDataManual", "Manual Data Selection", false, false},
        {"SettingCompress", "Compress Archives", false, true},
        {"SettingShare", "Identical Files Share Data", false, true},
        {"SettingThreaded", "Multi-Threaded Archiving", false, true},
        {"SettingAdvanced", "Enable Advanced Settings", false, true},
        {"SettingAutoScroll", "Auto-Scroll Log", false, true},
        {"SettingAutoCopy", "Copy Files After Packing", false, true},
        {"SettingAutoRefresh", "Filter Update Auto-Refreshes", false, true},
        {"SettingSaveLog", "Save Log on Exit", true, true},
        {"SettingMaximized", "Start Maximized", false, true},
        {"SettingWarnMissing", "Undetected Game Warnings", true, true},
        {"SettingArchive2", "Use Archive2 for Fallout 76", false, false}};
    for (const auto& [name, caption, checked, enabled] : boxes) {
      auto* box = Control<QCheckBox>(*window, name);
      QCOMPARE(box->text(), QString::fromLatin1(caption));
      QCOMPARE(box->isChecked(), checked);
      QCOMPARE(box->isEnabled(), enabled);
      // Only the Tab bit is tested: the boxes must be left out of the Tab order, while focus by
      // mouse click is neither required nor ruled out.
      QCOMPARE(box->focusPolicy() & Qt::TabFocus, 0);
    }
    const std::vector<std::pair<const char*, const char*>> captions = {
        {"RunButton", "Create Archive"},
        {"RefreshButton", "Refresh Data Folder"},
        {"SelectButton", "Select Folder"},
        {"ResetButton", "Reset to Defaults"},
        {"AddFilterButton", "+"},
        {"RemoveFilterButton", "-"},
        {"ArchiveSelectButton", "Select Archive2 Path"},
        {"SSEPathSelectButton", "Select Skyrim SE Path"},
        {"FO76PathSelectButton", "Select Fallout 76 Path"}};
    for (const auto& [name, caption] : captions)
      QCOMPARE(Control<QPushButton>(*window, name)->text(), QString::fromLatin1(caption));
    // The space on either side of each title is part of the expected text.
    const std::vector<std::pair<const char*, const char*>> groups = {
        {"GameDataBox", " Main Controls "},
        {"GameModeBox", " Game Mode Select "},
        {"ButtonBox", " Run "},
        {"ArchiveSettings", " Archive Settings "},
        {"AdvancedSettings", " Advanced Settings "},
        {"ProgramSettings", " Program Settings "},
        {"BlacklistBox", " User Blacklist "},
        {"ArchivePathBox", " Archive2 Path "},
        {"SSEPathBox", " Skyrim Special Edition Path "},
        {"TES5PathBox", " Skyrim (Classic) Path "}};
    for (const auto& [name, caption] : groups)
      QCOMPARE(Control<QGroupBox>(*window, name)->title(), QString::fromLatin1(caption));
    QCOMPARE(Control<QCheckBox>(*window, "SettingThreaded")->toolTip(),
             QStringLiteral("Multi-Threads archiving. Might be unstable."));
    // The doubled backslash puts a backslash and the letter n into the expected text, not a line
    // break.
    QCOMPARE(Control<QLineEdit>(*window, "SettingArchiveFlags")->toolTip(),
             QStringLiteral("Override archive flags with a hex value.\\nOblivion, Fallout 3/NV and "
                            "Skyrim LE archives only."));
    QVERIFY(!Control<QGroupBox>(*window, "AdvancedSettings")->isEnabled());
    QVERIFY(!Control<QLineEdit>(*window, "SettingFileFlags")->isEnabled());
    // This test does not show the window, so isVisible() would be false for every control.
    // isHidden() tells that the panel itself has been hidden.
    QVERIFY(Control<QWidget>(*window, "SettingsBlock")->isHidden());
    auto* progress = Control<QWidget>(*window, "ProgressBar");
    QCOMPARE(progress->size(), QSize(150, 20));
    QCOMPARE(Control<QComboBox>(*window, "GameSelect")->maxVisibleItems(), 15);
  }

  // The window shows the program's own icon in each size it is drawn in, compiled in, not the
  // toolkit's default. Compared premultiplied, the form the icon's pixmaps keep their pixels in.
  void windowShowsTheProgramsIcon() {
    auto window = MakeWindow();
    for (int size : app::kAppIconSizes) {
      const QString file =
          QStringLiteral(VESK_SOURCE_DIR "/resources/veskfiletool-%1.png").arg(size);
      const QImage ours = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
      // An image that cannot be loaded has size 0 x 0, so an absent file fails here instead of
      // going on to the pixel comparison.
      QCOMPARE(ours.size(), QSize(size, size));
      const QImage shown = window->windowIcon()
                               .pixmap(ours.size())
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QCOMPARE(shown, ours);
    }
  }

  // The setting is stored in decimal and shown as eight hex digits: 171 is 10 * 16 + 11, hence
  // 000000AB. Text loaded this way keeps its capitals; the change to lower case applies to what is
  // typed.
  void typedArchiveFlagsBecomeLowerCase() {
    WriteSettings("[General]\r\nbArchiveFlags=1\r\n[Flags]\r\nArchive=171\r\n");
    auto window = MakeWindow();
    auto* edit = Control<QLineEdit>(*window, "SettingArchiveFlags");
    QCOMPARE(edit->text(), QStringLiteral("000000AB"));
    edit->clear();
    // Real key events are sent, because setText() would skip the path that typing takes through
    // the edit.
    QTest::keyClicks(edit, QStringLiteral("FF0A"));
    QCOMPARE(edit->text(), QStringLiteral("ff0a"));
  }

  // Two sizes are tried one after the other on the same window, so the layout has to follow a
  // resize and not just be right when first shown.
  void noticeStaysCentred() {
    auto window = MakeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (const QSize size : {QSize(700, 400), QSize(1000, 700)}) {
      window->resize(size);
      // Pending events must be handled before any position is read, or the checks could still see
      // the layout of the previous size.
      QCoreApplication::processEvents();
      auto* panel = Control<QWidget>(*window, "SettingsBlock");
      QCOMPARE(panel->y(), 5);
      std::vector<QLabel*> labels;
      for (const char* name : {"BlockText01", "BlockText02", "BlockText03"}) {
        QLabel* label = Control<QLabel>(*window, name);
        // Integer division rounds down: a label 100 wide in a panel 301 wide has to start at 100.
        QCOMPARE(label->x(), (panel->width() - label->width()) / 2);
        labels.push_back(label);
      }
      // The gaps between the three lines are fixed and must not grow with the window.
      QCOMPARE(labels[1]->y() - labels[0]->y(), 28);
      QCOMPARE(labels[2]->y() - labels[1]->y(), 17);
    }
  }

  // The notice sits on the page that the busy state disables, yet its text is drawn in the
  // window's normal text colour, not the disabled grey.
  void busyNoticeIsReadable() {
    auto window = MakeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Page 1 is the Settings page. It has to be the current one, as the labels on a page in the
    // background are not visible and the check below would fail.
    Control<QTabWidget>(*window, "MetaFrame")->setCurrentIndex(1);
    window->SetBusy(false, false);
    QCoreApplication::processEvents();
    const int text = window->palette().color(QPalette::Active, QPalette::WindowText).lightness();
    for (const char* name : {"BlockText01", "BlockText02", "BlockText03"}) {
      auto* label = Control<QLabel>(*window, name);
      // Both halves matter: a label that is enabled, or not shown at all, would not put the
      // disabled colour to the test.
      QVERIFY(label->isVisible() && !label->isEnabled());
      const QImage picture = label->grab().toImage();
      // Starts at the highest lightness, so the first darker pixel replaces it. The darkest pixel
      // is taken for the text colour, which presumes dark text on a lighter background.
      int darkest = 255;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          darkest = std::min(darkest, picture.pixelColor(x, y).lightness());
      // The margin of 16 allows for smoothed glyph edges: with black text, lightness 0, a darkest
      // pixel of 16 passes and one of 17 fails. The label's name is printed on failure.
      QVERIFY2(std::abs(darkest - text) <= 16, name);
    }
  }

  void gamePathBoxWheelAndWidth() {
    auto window = MakeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Control<QTabWidget>(*window, "MetaFrame")->setCurrentIndex(2);
    QCoreApplication::processEvents();
    auto* box = Control<QScrollArea>(*window, "GamePathBox");
    auto* archiveBox = Control<QGroupBox>(*window, "ArchivePathBox");
    auto* group = Control<QGroupBox>(*window, "SSEVRPathBox");
    // The wheel checks below mean nothing unless the box has something to scroll at this window
    // size.
    QVERIFY(box->verticalScrollBar()->maximum() > 0);
    // While the list needs its scroll bar, the groups inside are 24 pixels narrower than the box
    // outside the scroll area.
    QCOMPARE(group->width(), archiveBox->width() - 24);
    const QPointF at(10, 10);
    // An angle delta of -120 is one notch downwards. Each notch must move the list by 20 pixels,
    // so the two events take the bar from 0 to 20 and then to 40.
    QWheelEvent wheel(at, box->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box->viewport(), &wheel);
    QCOMPARE(box->verticalScrollBar()->value(), 20);
    QCoreApplication::sendEvent(box->verticalScrollBar(), &wheel);  // over the bar itself
    QCOMPARE(box->verticalScrollBar()->value(), 40);

    // At this height the groups must take the full width again, with nothing kept back for the
    // scroll bar.
    window->resize(900, 800);
    QCoreApplication::processEvents();
    QCOMPARE(group->width(), archiveBox->width());
  }
};

}  // namespace vesk::test

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it; without that the meta-object that lists the slots would not be linked in.
VESK_REGISTER_APP_TEST(vesk::test::StartupTest)
#include "StartupTest.moc"
