// The settings file: the defaults file, the reader's rules, the round trips and the reset.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "app/HexToInt.h"
#include "app/IniFile.h"
#include "app/SplitLimitBox.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/AppTests.h"

namespace vesk::test {
namespace {

// Checks how settings travel between settings.vesk, the INI reader and the window's controls,
// along with the two converters for text typed into number boxes. The usual path is to write a
// file, build a window that loads it, change or inspect controls, destroy the window, which saves,
// and compare the bytes on disk. This constant is the exact file expected from untouched settings,
// so a change to a key, its order or its default must be made here too. Only bSaveLog,
// bSplitArchives and bWarnMissing start at 1, and the filter starts with one entry.
const std::string kDefaultsFile =
    "[General]\r\nbArchiveFlags=0\r\nbAutoCopy=0\r\nbAutoRefresh=0\r\nbAutoScroll=0\r\n"
    "bBinaryShare=0\r\nbCompress=0\r\nbLewdMode=0\r\nbManualSelect=0\r\nbMaximized=0\r\n"
    "bMultiThreading=0\r\nbSaveLog=1\r\nbSeparateTextures=0\r\nbSplitArchives=1\r\n"
    "bUseArchive2=0\r\nbWarnMissing=1\r\nsSplitLimitMiB=\r\n\r\n"
    "[Paths]\r\nsArchivePath=\r\nsFO4Path=\r\nsFO4VRPath=\r\nsFO76Path=\r\nsTES5Path=\r\n"
    "sSSEPath=\r\nsSSEVRPath=\r\n\r\n"
    "[Flags]\r\nArchive=0\r\nFile=0\r\n\r\n"
    "[Filter]\r\n0=Scripts\\Source\\\r\n\r\n";

// Copies the texts of the filter list in row order, so the result stays valid after the window is
// gone.
QStringList FilterEntries(app::TVeskWindow& window) {
  QStringList entries;
  auto* box = window.findChild<QListWidget*>(QStringLiteral("zzFilterBox"));
  for (int i = 0; i < box->count(); ++i) entries << box->item(i)->text();
  return entries;
}

}  // namespace

class SettingsFileTest : public TWindowTest {
  Q_OBJECT

 private slots:
  void hexToIntTable() {
    // One 0x or 0X prefix is optional and either case of digit works. Eight digits fill all 32
    // bits, so ffffffff comes back as -1 in the signed result.
    const std::vector<std::pair<std::string, std::int32_t>> valid = {
        {"1F", 31}, {"0x1f", 31}, {"0X0000001F", 31}, {"ffffffff", -1}, {"0", 0}};
    for (const auto& [text, value] : valid) QCOMPARE(app::HexToInt(text), value);
    // The message shows the text after one 0x prefix is removed and a $ is put in front: 0x leaves
    // just $, 0x0x1 leaves $0x1, and $1F ends up with two dollar signs. Nothing is trimmed, so a
    // space on either side is an error, and nine digits are too many for 32 bits.
    const std::vector<std::pair<std::string, std::string>> invalid = {
        {"$1F", "'$$1F' is not a valid integer value"},
        {" 1F", "'$ 1F' is not a valid integer value"},
        {"-1", "'$-1' is not a valid integer value"},
        {"0x", "'$' is not a valid integer value"},
        {"123456789", "'$123456789' is not a valid integer value"},
        {"1f ", "'$1f ' is not a valid integer value"},
        {"0x0x1", "'$0x1' is not a valid integer value"}};
    for (const auto& [text, message] : invalid) {
      try {
        app::HexToInt(text);
        // Reached only when the converter did not throw, which counts as a failure.
        QFAIL(("accepted " + text).c_str());
      } catch (const app::EConvertError& e) {
        QCOMPARE(std::string(e.what()), message);
      }
    }
  }

  void splitLimitBoxTable() {
    // The box is in MiB and the result in bytes, so 512 becomes 512 * 2^20 = 536870912. Blank text
    // gives 0, and outer spaces are ignored. The largest accepted entry, 1048576 MiB, is 2^40
    // bytes.
    const std::vector<std::pair<std::string, std::uint64_t>> valid = {
        {"", 0}, {"  ", 0}, {"512", 512ull << 20}, {" 64 ", 64ull << 20}, {"1048576", 1ull << 40}};
    for (const auto& [text, value] : valid) QCOMPARE(app::SplitLimitBoxValue(text), value);
    // A typed 0 is rejected although a blank box gives 0, and 1048577 is one past the upper limit.
    // The very long number checks that overflow is reported instead of wrapping into a valid
    // value.
    for (const std::string text :
         {"0", "-1", "1.5", "0x10", "1 0", "1048577", "99999999999999999999999", "MiB"}) {
      try {
        app::SplitLimitBoxValue(text);
        QFAIL(("accepted " + text).c_str());
      } catch (const app::EConvertError& e) {
        QCOMPARE(std::string(e.what()), "'" + text + "' is not a valid split limit in MiB");
      }
    }
  }

  // A file from before the split options gets their defaults; the window writes them back under
  // their keys and reads them again.
  void splitSettingsDefaultAndRoundTrip() {
    WriteSettings("[General]\r\nbCompress=1\r\n");
    {
      // The inner scope destroys the window at its end, and that is what saves the changed
      // controls before the file is read.
      auto window = MakeWindow();
      QVERIFY(Control<QCheckBox>(*window, "SettingSplitArchives")->isChecked());
      QVERIFY(!Control<QCheckBox>(*window, "SettingSeparateTextures")->isChecked());
      QVERIFY(Control<QLineEdit>(*window, "SettingSplitLimit")->text().isEmpty());
      QVERIFY(!Control<QLineEdit>(*window, "SettingSplitLimit")->isEnabled());
      Control<QCheckBox>(*window, "SettingSplitArchives")->setChecked(false);
      Control<QCheckBox>(*window, "SettingSeparateTextures")->setChecked(true);
      // The box is disabled at this point, but setText still works on it, and its text is saved
      // all the same.
      Control<QLineEdit>(*window, "SettingSplitLimit")->setText(QStringLiteral("700"));
    }
    const std::string saved = ReadFile("settings.vesk");
    QVERIFY(saved.find("bSeparateTextures=1\r\nbSplitArchives=0\r\n") != std::string::npos);
    QVERIFY(saved.find("sSplitLimitMiB=700\r\n") != std::string::npos);
    auto window = MakeWindow();
    QVERIFY(!Control<QCheckBox>(*window, "SettingSplitArchives")->isChecked());
    QVERIFY(Control<QCheckBox>(*window, "SettingSeparateTextures")->isChecked());
    QCOMPARE(Control<QLineEdit>(*window, "SettingSplitLimit")->text(), QStringLiteral("700"));
  }

  void readerNumbersAndNames() {
    // Names match without regard to case and spaces around the equals sign are dropped. The
    // defaults passed below differ from the expected result wherever the value is a valid number,
    // so a reader that just returned the default would fail.
    WriteSettings(
        "junk before any section\r\n; comment\r\n[general]\r\n  BSAVELOG =  0x0 \r\n"
        "bWarnMissing=yes\r\nbCompress=$1\r\nbAutoCopy=-0\r\n[Flags]\r\nArchive=99999999999\r\n");
    const app::TIniFile ini("settings.vesk");
    QCOMPARE(ini.ReadBool("General", "bSaveLog", true), false);
    QCOMPARE(ini.ReadBool("GENERAL", "bWarnMissing", true), true);
    QCOMPARE(ini.ReadBool("General", "bCompress", false), true);
    QCOMPARE(ini.ReadBool("General", "bAutoCopy", true), false);
    // 99999999999 does not fit in 32 bits, so it counts as no number and the default 7 is
    // returned.
    QCOMPARE(ini.ReadInteger("Flags", "Archive", 7), 7);
    // The stored lines keep the spelling of names and values but lose the comment and the text
    // before the first section. Each section ends with an empty line.
    const std::vector<std::string> expected = {
        "[general]",    "BSAVELOG=0x0",        "bWarnMissing=yes",
        "bCompress=$1", "bAutoCopy=-0",        "",
        "[Flags]",      "Archive=99999999999", ""};
    QVERIFY(ini.Lines() == expected);
  }

  // The window reads the same file: 0x0 is off, "yes" is not a number and gives the default.
  void windowReadsBooleanForms() {
    WriteSettings("[General]\r\nbSaveLog=0x0\r\nbWarnMissing=yes\r\n");
    auto window = MakeWindow();
    QVERIFY(!Control<QCheckBox>(*window, "SettingSaveLog")->isChecked());
    QVERIFY(Control<QCheckBox>(*window, "SettingWarnMissing")->isChecked());
  }

  void exitWithoutFileWritesTheDefaults() {
    // The temporary window is destroyed at once, so this is a start and exit with no user action.
    MakeWindow().reset();
    QCOMPARE(ReadFile("settings.vesk"), kDefaultsFile);
  }

  void resetWritesTheDefaultsAndKeepsNothingElse() {
    WriteSettings(
        "[General]\r\nbCompress=1\r\nbWarnMissing=0\r\n[Mine]\r\nkey=1\r\n"
        "[Filter]\r\n0=A\\\r\n");
    auto window = MakeWindow();
    QVERIFY(Control<QCheckBox>(*window, "SettingCompress")->isChecked());
    Click(*window, "ResetButton");
    // The window is still alive here, so the reset button itself must have written the file.
    // Comparing the whole file also proves that the unknown section is gone.
    QCOMPARE(ReadFile("settings.vesk"), kDefaultsFile);
    QVERIFY(!Control<QCheckBox>(*window, "SettingCompress")->isChecked());
    QVERIFY(Control<QCheckBox>(*window, "SettingWarnMissing")->isChecked());
    QCOMPARE(FilterEntries(*window), QStringList{QStringLiteral("Scripts\\Source\\")});
  }

  void resetWithoutFileChangesNothing() {
    auto window = MakeWindow();
    // Makes sure no file exists at the moment of the click, whatever the window did on startup.
    QFile::remove(QStringLiteral("settings.vesk"));
    Control<QCheckBox>(*window, "SettingCompress")->setChecked(true);
    Control<QListWidget>(*window, "zzFilterBox")->addItem(QStringLiteral("Extra"));
    Click(*window, "ResetButton");
    QVERIFY(!QFile::exists(QStringLiteral("settings.vesk")));
    QVERIFY(Control<QCheckBox>(*window, "SettingCompress")->isChecked());
    // The two entries are the default one and the one added above: the reset left the list alone.
    QCOMPARE(FilterEntries(*window).size(), 2);
  }

  void flagsRoundTrip() {
    // The boxes show eight uppercase hex digits, while the file stores signed decimals. -1 appears
    // as FFFFFFFF and is saved as -1 again; 0x1F appears as 0000001F and is saved as 31.
    WriteSettings("[Flags]\r\nArchive=-1\r\nFile=0x1F\r\n");
    auto window = MakeWindow();
    QCOMPARE(Control<QLineEdit>(*window, "SettingArchiveFlags")->text(),
             QStringLiteral("FFFFFFFF"));
    QCOMPARE(Control<QLineEdit>(*window, "SettingFileFlags")->text(), QStringLiteral("0000001F"));
    window.reset();
    const std::string saved = ReadFile("settings.vesk");
    QVERIFY(saved.find("[Flags]\r\nArchive=-1\r\nFile=31\r\n") != std::string::npos);
  }

  void blankFlagBoxSavesZero() {
    WriteSettings("[Flags]\r\nArchive=5\r\n");
    auto window = MakeWindow();
    // Spaces alone count as a blank box and give 0, replacing the old 5, whereas digits followed
    // by a space are an error.
    Control<QLineEdit>(*window, "SettingArchiveFlags")->setText(QStringLiteral("   "));
    window.reset();
    QVERIFY(ReadFile("settings.vesk").find("Archive=0\r\n") != std::string::npos);
  }

  // A flag box the converter rejects stops the save before anything is written, and with it the
  // log, which comes after the save.
  void rejectedFlagBoxKeepsTheOldFile() {
    const std::string old = "[Flags]\r\nArchive=5\r\n";
    WriteSettings(old);
    auto window = MakeWindow();
    Control<QLineEdit>(*window, "SettingArchiveFlags")->setText(QStringLiteral("1f "));
    window.reset();
    QCOMPARE(ReadFile("settings.vesk"), old);
    // Exactly one error is reported, with the converter's own text. The dialog record belongs to
    // the test, so it can be read after the window is gone.
    QCOMPARE(fDialogs.Errors, std::vector<std::string>{"'$1f ' is not a valid integer value"});
    QVERIFY(!QFile::exists(QStringLiteral("VeskFileTool.log")));
  }

  void filterEntriesKeepFileOrderAndAreRenumbered() {
    // The keys 7 and a only carry their values: on saving they become 0 and 1. Textures stays
    // ahead of Meshes, so the entries are not sorted by value.
    WriteSettings("[Filter]\r\n7=Textures\\Old\\\r\na=Meshes\\Test\\\r\n");
    auto window = MakeWindow();
    QCOMPARE(FilterEntries(*window),
             (QStringList{QStringLiteral("Textures\\Old\\"), QStringLiteral("Meshes\\Test\\")}));
    window.reset();
    // The section was in the file, so it keeps its place: first.
    QVERIFY(
        ReadFile("settings.vesk")
            .starts_with("[Filter]\r\n0=Textures\\Old\\\r\n1=Meshes\\Test\\\r\n\r\n[General]\r\n"));
  }

  void emptyFilterSectionGivesTheDefaultEntry() {
    // A section without entries is treated like an absent one, so the list cannot be emptied this
    // way.
    WriteSettings("[Filter]\r\n");
    auto window = MakeWindow();
    QCOMPARE(FilterEntries(*window), QStringList{QStringLiteral("Scripts\\Source\\")});
  }

  // A blank entry would be a fragment of every path: the scan would keep no file.
  void blankFilterValuesAreSkipped() {
    InstallGame("SSE", {{"meshes/a.nif", "mesh"}});
    WriteSettings("[Filter]\r\n0=\r\n1=Meshes\\Old\\\r\n2=   \r\n");
    auto window = MakeWindow();
    QCOMPARE(FilterEntries(*window), QStringList{QStringLiteral("Meshes\\Old\\")});
    Choose(*window, QStringLiteral("Skyrim Special Edition"));
    QVERIFY(WaitIdle(*window));
    // One kept file shows that neither blank value reached the scan; the remaining entry does not
    // match meshes/a.nif.
    QCOMPARE(window->State().archiveList.size(), std::size_t{1});

    WriteSettings("[Filter]\r\n0=\r\n");
    // When blank values are all there is, nothing remains after skipping them and the default
    // entry returns.
    QCOMPARE(FilterEntries(*MakeWindow()), QStringList{QStringLiteral("Scripts\\Source\\")});
  }

  void unknownSectionsAndKeysSurvive() {
    // Comments are lost on saving, but a line without an equals sign is kept. Keys already present
    // stay in their order, and known keys that were absent follow them, starting with
    // bArchiveFlags.
    WriteSettings(
        "[Mine]\r\n; note\r\nColour = blue\r\nno value line\r\n"
        "[General]\r\nbFuture=7\r\nbCompress=1\r\n");
    MakeWindow().reset();
    const std::string saved = ReadFile("settings.vesk");
    QVERIFY(
        saved.starts_with("[Mine]\r\nColour=blue\r\nno value line\r\n\r\n[General]\r\n"
                          "bFuture=7\r\nbCompress=1\r\nbArchiveFlags=0\r\n"));
  }

  void lewdModeShowsOnce() {
    const QString message = QStringLiteral("Please don't lewd me senpai!");
    WriteSettings("[General]\r\nbLewdMode=1\r\n");
    auto window = MakeWindow();
    QVERIFY(window->ConsoleLines().contains(message));
    window.reset();
    // The first session saves the switch as off, which is why the next window stays silent.
    QVERIFY(ReadFile("settings.vesk").find("bLewdMode=0\r\n") != std::string::npos);
    window = MakeWindow();
    QVERIFY(!window->ConsoleLines().contains(message));
  }

  // A file read through a byte-order mark is written back in that encoding, so names outside the
  // code page survive; a new file with such a name falls back to UTF-8 with a mark.
  void encodingIsKept() {
    const std::u16string text = u"\xFEFF[Paths]\r\nsSSEPath=C:\\\x65E5\x672C\\\r\n";
    std::string bytes;
    // Writes each 16-bit unit low byte first, which gives UTF-16 little endian; the leading U+FEFF
    // becomes the mark FF FE.
    for (char16_t unit : text) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    WriteSettings(bytes);
    app::TIniFile ini("settings.vesk");
    QCOMPARE(ini.ReadString("Paths", "sSSEPath", {}), std::string("C:\\\u65E5\u672C\\"));
    ini.UpdateFile();
    const std::string saved = ReadFile("settings.vesk");
    // The length is given explicitly because the expected bytes contain zeros, which would
    // otherwise end the string early.
    QVERIFY(saved.starts_with(std::string_view("\xFF\xFE[\0P\0", 6)));
    QCOMPARE(app::TIniFile("settings.vesk").ReadString("Paths", "sSSEPath", {}),
             std::string("C:\\\u65E5\u672C\\"));

    QFile::remove(QStringLiteral("settings.vesk"));
    app::TIniFile fresh("settings.vesk");
    // This letter has a place in the code page, so it is written as the single byte E9 and the
    // file gets no mark.
    fresh.WriteString("Paths", "sSSEPath", "C:\\caf\u00E9\\");
    fresh.UpdateFile();
    QCOMPARE(ReadFile("settings.vesk"), std::string("[Paths]\r\nsSSEPath=C:\\caf\xE9\\\r\n\r\n"));
    // The same object now holds a character outside the code page, so the encoding of a new file
    // is settled at each write, not once when the object is created.
    fresh.WriteString("Paths", "sSSEPath", "C:\\\u65E5\\");
    fresh.UpdateFile();
    QCOMPARE(ReadFile("settings.vesk"),
             std::string("\xEF\xBB\xBF[Paths]\r\nsSSEPath=C:\\\u65E5\\\r\n\r\n"));
  }
};

}  // namespace vesk::test

VESK_REGISTER_APP_TEST(vesk::test::SettingsFileTest)
#include "SettingsFileTest.moc"
