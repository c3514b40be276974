// The user commands with the real file list builder behind them.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/HexToInt.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/AppTests.h"

namespace vesk::test {
namespace {

// Relative path and content of each loose file. The tests count these entries: the list box must
// show 3 blocks and archiveList must hold 3 items, so adding a file here means changing those
// numbers too.
const std::vector<std::pair<std::string, std::string>> kLooseFiles = {
    {"meshes/a.nif", "mesh"}, {"textures/a.dds", "texture"}, {"scripts/a.pex", "script"}};

// Matches only the end of a line, so whatever stands before the text does not matter. The ending
// "Selected Game Mode: Skyrim" would not count a line that ends in "Skyrim Special Edition".
int CountLines(const app::TVeskWindow& window, const QString& ending) {
  int count = 0;
  for (const QString& line : window.ConsoleLines()) count += line.endsWith(ending) ? 1 : 0;
  return count;
}

// One enabled control is enough for false. The lookup result is used unchecked, so each name must
// belong to a widget of the window.
bool FourControlsDisabled(app::TVeskWindow& window) {
  for (const char* name : {"SettingDataManual", "SelectButton", "RefreshButton", "RunButton"})
    if (window.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) return false;
  return true;
}

QStringList Entries(QListWidget* box) {
  QStringList entries;
  for (int i = 0; i < box->count(); ++i) entries << box->item(i)->text();
  return entries;
}

}  // namespace

// Qt Test runs each private slot as a test of its own. Where a test needs installed games or a
// settings file, it prepares them before MakeWindow, then works the controls and calls WaitIdle
// before it reads what a scan left behind.
class CommandsTest : public TWindowTest {
  Q_OBJECT

 private slots:
  // Counts the loader's "Done." lines to tell whether a scan ran: choosing the same game again
  // must add none, while the Refresh button must add one.
  void sameGameTwiceThenRefresh() {
    const std::string root = InstallGame("SSE", kLooseFiles);
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    QCOMPARE(CountLines(*window, QStringLiteral("Selected Game Mode: Skyrim Special Edition")), 1);
    QCOMPARE(Control<QLineEdit>(*window, "GamePath")->text(),
             NativeText(root + "/Data/"));
    // The box holds one text block per listed file. An empty box would still report 1 block, so 3
    // also proves that the list was filled.
    QCOMPARE(Control<QPlainTextEdit>(*window, "FileListBox")->blockCount(), 3);
    QVERIFY(Control<QPushButton>(*window, "RunButton")->isEnabled());

    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    // Still 1 after the second choice: the game was already chosen, so no new scan ran.
    QCOMPARE(CountLines(*window, QStringLiteral("Background Loader: Done.")), 1);

    Click(*window, "RefreshButton");
    QVERIFY(WaitIdle(*window));
    QCOMPARE(CountLines(*window, QStringLiteral("Background Loader: Done.")), 2);
    QVERIFY(window->ConsoleLines().contains(
        NativeText("Updating Game Directory: " + root + "/Data/")));
  }

  // Going back to the placeholder empties the path and disables the controls, but the result of
  // the last scan stays in the window's state.
  void placeholderDisablesAndKeepsTheLists() {
    InstallGame("SSE", kLooseFiles);
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    Choose(*window, QStringLiteral("<select game>"));
    QVERIFY(FourControlsDisabled(*window));
    QVERIFY(Control<QLineEdit>(*window, "GamePath")->text().isEmpty());
    // The size is written as std::size_t because QCOMPARE wants the same type on both sides.
    QCOMPARE(window->State().archiveList.size(), std::size_t{3});
  }

  void pickedFolderIsForgottenOnSwitching() {
    const std::string skyrim = InstallGame("TES5", kLooseFiles);
    InstallGame("FO4", kLooseFiles);
    // The picked path already ends in /Data and is taken as it is: the path field must show it
    // with only a slash added.
    const std::string picked = MakeGameRoot("Picked", "Nothing", kLooseFiles) + "/Data";
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim"));
    QVERIFY(WaitIdle(*window));
    Control<QCheckBox>(*window, "SettingDataManual")->setChecked(true);
    QVERIFY(PickFolder(*window, "SelectButton", picked));
    QCOMPARE(fDialogs.Titles.back(), std::string("Select Directory to Archive"));
    QCOMPARE(Control<QLineEdit>(*window, "GamePath")->text(), NativeText(picked + "/"));

    // The detour over another game is needed, since choosing Skyrim while it is still chosen would
    // do nothing and leave the picked folder in place.
    Choose(*window, QStringLiteral("Fallout 4"));
    QVERIFY(WaitIdle(*window));
    Choose(*window, QStringLiteral("Skyrim"));
    QVERIFY(WaitIdle(*window));
    QCOMPARE(Control<QLineEdit>(*window, "GamePath")->text(),
             NativeText(skyrim + "/Data/"));
  }

  // The game at the list position chosen last is chosen like any other once that choice is gone:
  // after "<select game>" (the picked folder is forgotten too), and after the chosen game left
  // the list.
  void gameAtTheLastChosenPosition() {
    const std::string skyrim = InstallGame("SSE", kLooseFiles);
    InstallGame("TES5", kLooseFiles);
    const std::string fallout = InstallGame("FO4", kLooseFiles);
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    Control<QCheckBox>(*window, "SettingDataManual")->setChecked(true);
    QVERIFY(PickFolder(*window, "SelectButton", MakeGameRoot("Picked", "Nothing", kLooseFiles)));
    Choose(*window, QStringLiteral("<select game>"));
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    // The second line shows that the choice after the placeholder counted as a new one, although
    // the list position is the same as before.
    QCOMPARE(CountLines(*window, QStringLiteral("Selected Game Mode: Skyrim Special Edition")), 2);
    QCOMPARE(Control<QLineEdit>(*window, "GamePath")->text(),
             NativeText(skyrim + "/Data/"));
    QVERIFY(Control<QPushButton>(*window, "RunButton")->isEnabled());

    // The games folder itself holds no Data\Skyrim.esm, so this pick drops Skyrim Special Edition
    // from the combo. Fallout 4 then moves up to row 2, the position chosen last, and choosing it
    // must still be noticed as a change.
    QVERIFY(PickFolder(*window, "SSEPathSelectButton", WorkPath("games")));
    QCOMPARE(Control<QComboBox>(*window, "GameSelect")->findText(QStringLiteral("Fallout 4")), 2);
    Choose(*window, QStringLiteral("Fallout 4"));
    QVERIFY(WaitIdle(*window));
    QCOMPARE(window->ConsoleLines().filter(QStringLiteral("Selected Game Mode: Fallout 4")).size(),
             1);
    QCOMPARE(Control<QLineEdit>(*window, "GamePath")->text(),
             NativeText(fallout + "/Data/"));
    QVERIFY(Control<QPushButton>(*window, "RunButton")->isEnabled());
  }

  // A click that comes before the worker's first hand-over finds the window busy already: a
  // scan and a packing run never run together.
  void oneWorkerAtATime() {
    InstallGame("TES5", kLooseFiles);
    InstallGame("SSE", kLooseFiles);
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim"));
    QVERIFY(WaitIdle(*window));
    Choose(*window, QStringLiteral("Skyrim Special Edition"));  // its scan reports nothing yet
    Click(*window, "RunButton");
    // Read before WaitIdle on purpose: once the window is idle the flag would be false in any case
    // and the check would prove nothing.
    QVERIFY(!window->State().isBuildingArchive.load());
    QVERIFY(WaitIdle(*window));

    // The same check the other way round: the packing run comes first and the Refresh click must
    // be ignored.
    Click(*window, "RunButton");
    Click(*window, "RefreshButton");
    QVERIFY(!window->State().isBuildingFileList.load());
    QVERIFY(WaitIdle(*window));
    // Two scans come from the two game choices. A third "Done." would mean that the Refresh click
    // got through, and a second "Packed files" line that the early Run click did.
    QCOMPARE(CountLines(*window, QStringLiteral("Background Loader: Done.")), 2);
    QCOMPARE(window->ConsoleLines().filter(QStringLiteral("Packed files can be found in")).size(),
             1);
  }

  void rootWithoutTheMasterFileLeavesTheCombo() {
    InstallGame("SSE", kLooseFiles);
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    QVERIFY(PickFolder(*window, "SSEPathSelectButton", WorkPath("games")));
    QCOMPARE(fDialogs.Titles.back(), std::string("Select Game Root Path"));
    QCOMPARE(window->ConsoleLines().last(),
             QStringLiteral("Data\\Skyrim.esm was not found in the specified path!"));
    // The status bar shows the console's message with a space in front, so the two texts are
    // compared separately.
    QCOMPARE(window->StatusText(),
             QStringLiteral(" Data\\Skyrim.esm was not found in the specified path!"));
    // The only installed game is gone, which leaves a single entry in the combo.
    QCOMPARE(Control<QComboBox>(*window, "GameSelect")->count(), 1);
    QVERIFY(FourControlsDisabled(*window));
  }

  void rootForAnotherGameKeepsTheFileList() {
    InstallGame("SSE", kLooseFiles);
    const std::string fallout = MakeGameRoot("New Fallout", "Fallout4");
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    QVERIFY(PickFolder(*window, "FO4PathSelectButton", fallout));
    auto* combo = Control<QComboBox>(*window, "GameSelect");
    // The placeholder, Skyrim Special Edition and the newly found Fallout 4. The combo gained an
    // entry, yet the current choice must survive.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentText(), QStringLiteral("Skyrim Special Edition"));
    QCOMPARE(Control<QLineEdit>(*window, "SettingFO4Path")->text(),
             NativeText(fallout + "/"));
    // Still the one scan from choosing the game: a root for another game must not start a second.
    QCOMPARE(CountLines(*window, QStringLiteral("Background Loader: Done.")), 1);
  }

  void newRootForTheChosenGameScansIt() {
    InstallGame("SSE", kLooseFiles);
    // The new root holds b.nif and no a.nif, so the file list tells which of the two roots was
    // scanned.
    const std::string moved = MakeGameRoot("Moved Skyrim", "Skyrim", {{"meshes/b.nif", "b"}});
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    // The checks below expect the second scan to be complete, so they rely on PickFolder returning
    // only after it has finished.
    QVERIFY(PickFolder(*window, "SSEPathSelectButton", moved));
    QCOMPARE(Control<QLineEdit>(*window, "GamePath")->text(),
             NativeText(moved + "/Data/"));
    QCOMPARE(CountLines(*window, QStringLiteral("Background Loader: Done.")), 2);
    const QString list = Control<QPlainTextEdit>(*window, "FileListBox")->toPlainText();
    QVERIFY2(list.contains(QStringLiteral("b.nif")) && !list.contains(QStringLiteral("a.nif")),
             qPrintable(list));
  }

  void blacklistButtons() {
    WriteSettings("[General]\r\nbAutoRefresh=1\r\n[Filter]\r\n0=A\r\n1=B\r\n2=C\r\n");
    auto window = MakeWindow();
    auto* box = Control<QListWidget>(*window, "zzFilterBox");
    auto* input = Control<QLineEdit>(*window, "zzFilterInput");

    // A text of spaces alone is not added, but the input is cleared all the same.
    input->setText(QStringLiteral("   "));
    Click(*window, "AddFilterButton");
    QCOMPARE(box->count(), 3);
    QVERIFY(input->text().isEmpty());
    input->setText(QStringLiteral(" D "));
    Click(*window, "AddFilterButton");
    // The entry keeps its outer spaces: blank texts are refused, others are stored untrimmed.
    QCOMPARE(Entries(box).last(), QStringLiteral(" D "));
    QVERIFY(FourControlsDisabled(*window));

    // Row 3 is " D ", the last of four entries. Removing it leaves nothing selected.
    box->setCurrentRow(3);
    Click(*window, "RemoveFilterButton");
    QCOMPARE(Entries(box),
             (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    QVERIFY(box->selectedItems().isEmpty());
    // Removing A from A, B, C moves the selection to B, which now stands in row 0.
    box->setCurrentRow(0);
    Click(*window, "RemoveFilterButton");
    QCOMPARE(box->currentRow(), 0);
    QCOMPARE(box->selectedItems().front()->text(), QStringLiteral("B"));
    // Row 1 of B, C is C, again the last entry, but with only B left the selection goes to B
    // instead of being empty as it was after " D ".
    box->setCurrentRow(1);
    Click(*window, "RemoveFilterButton");
    QCOMPARE(box->selectedItems().size(), 1);
    QCOMPARE(box->selectedItems().front()->text(), QStringLiteral("B"));
  }

  // "-" with nothing selected removes nothing but still refreshes the chosen game.
  void removeWithoutSelectionStillRefreshes() {
    InstallGame("SSE", kLooseFiles);
    WriteSettings("[General]\r\nbAutoRefresh=1\r\n");
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    // In Qt this clears the selection but not the current row, so the button must go by what is
    // selected.
    Control<QListWidget>(*window, "zzFilterBox")->clearSelection();
    Click(*window, "RemoveFilterButton");
    QVERIFY(WaitIdle(*window));
    QCOMPARE(Control<QListWidget>(*window, "zzFilterBox")->count(), 1);
    QCOMPARE(CountLines(*window, QStringLiteral("Background Loader: Done.")), 2);
  }

  void flagTextsIntoTheRecord() {
    auto window = MakeWindow();
    auto* archiveFlags = Control<QLineEdit>(*window, "SettingArchiveFlags");
    auto* fileFlags = Control<QLineEdit>(*window, "SettingFileFlags");
    Control<QCheckBox>(*window, "SettingAdvanced")->setChecked(true);
    Control<QCheckBox>(*window, "SettingArchive2")->setChecked(true);
    // The texts are read as hexadecimal with or without the 0x prefix: "ffffffff" fills all 32
    // bits and needs an unsigned type. An empty text gives 0 and is no error.
    const std::vector<std::pair<QString, std::uint32_t>> cases = {
        {QStringLiteral("0x02"), 2}, {QStringLiteral("ffffffff"), 0xFFFFFFFFu}, {QString(), 0}};
    for (const auto& [text, value] : cases) {
      archiveFlags->setText(text);
      fileFlags->setText(text);
      const pipeline::TArchiveSettings settings = window->ArchiveSettingsFromControls();
      QCOMPARE(settings.ArchFlags, value);
      QCOMPARE(settings.FileFlags, value);
      QVERIFY(settings.UseFlags);
      QVERIFY(!settings.UseArchive2);  // checked, but no packer was found
      QVERIFY(!settings.Texture);
    }
    // Only the file flags are bad here; the archive flags are still empty from the last case, so
    // the exception comes from this field.
    fileFlags->setText(QStringLiteral("xyz"));
    QVERIFY_THROWS_EXCEPTION(app::EConvertError, window->ArchiveSettingsFromControls());
  }

  void rejectedFlagTextStartsNoRun() {
    InstallGame("SSE", kLooseFiles);
    WriteSettings("[General]\r\nbArchiveFlags=1\r\n");
    auto window = MakeWindow();
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    Control<QLineEdit>(*window, "SettingFileFlags")->setText(QStringLiteral("0xg"));
    Click(*window, "RunButton");
    // The message shows the prefix as "$": "0xg" is reported as '$g'.
    QCOMPARE(fDialogs.Errors, std::vector<std::string>{"'$g' is not a valid integer value"});
    QVERIFY(!window->State().isBuildingArchive.load());
    // The text is rejected before a worker starts, so neither a busy flag, a running worker nor an
    // output folder may be left behind.
    QCOMPARE(window->State().runningWorkers.load(), 0);
    QVERIFY(!QFile::exists(QStringLiteral("VeskOutput")));
  }

  void archive2Picker() {
    auto window = MakeWindow();
    auto* path = Control<QLineEdit>(*window, "SettingArchivePath");
    auto* option = Control<QCheckBox>(*window, "SettingArchive2");
    // The scripted dialog hands out this answer at the next click. The test never creates the
    // file, and its name differs in case from Archive2.exe, yet the path must be accepted.
    fDialogs.Answers.push_back(WorkPath("tools/archive2.EXE"));
    Click(*window, "ArchiveSelectButton");
    QCOMPARE(fDialogs.Titles.back(), std::string("Select Archive2 [Archive2: Archive2.exe]"));
    QCOMPARE(path->text(), QString::fromStdString(WorkPath("tools/archive2.EXE")));
    QVERIFY(option->isEnabled());

    // A wrong file name does not keep the earlier good path: it empties the field and disables the
    // option again.
    fDialogs.Answers.push_back(WorkPath("tools/Other.exe"));
    Click(*window, "ArchiveSelectButton");
    QCOMPARE(window->ConsoleLines().last(), QStringLiteral("Invalid Archive2 Path Selected!"));
    QVERIFY(path->text().isEmpty());
    QVERIFY(!option->isEnabled());

    Click(*window, "ArchiveSelectButton");  // cancelled
    QVERIFY(path->text().isEmpty());
    QVERIFY(!option->isEnabled());
  }
};

}  // namespace vesk::test

// Stands outside the namespace, hence the qualified name. The moc include after it is needed
// because a class with Q_OBJECT is defined in this .cpp file.
VESK_REGISTER_APP_TEST(vesk::test::CommandsTest)
#include "CommandsTest.moc"
