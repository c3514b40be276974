/*
 * Builds a small imitation machine for each window test and drives the window on it. Before each
 * test function, init makes a temporary folder, enters it and empties the registry and the dialog
 * script; cleanup undoes this. Installing a game writes files below that folder and registers
 * their root, which the window then finds through the registry it was given. Picker answers wait
 * in queues and are taken in order, so a test queues them before the click that needs them.
 * Waiting for idle runs the event loop until the workers are done.
 */
#include "tests/app/AppTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace vesk::test {
namespace {

// Changes ASCII letters only ('A' is 65, 'a' 97); the bytes of other UTF-8 characters stay as they
// are.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower;
}

// Set and ReadText both build their map key here, so letter case and the key path's outer
// separators cannot make a look-up miss.
std::string RegistryName(std::string_view keyPath, std::string_view valueName) {
  return Lower(platform::TrimKeyPath(keyPath)) + "|" + Lower(valueName);
}

// What MakeGameRoot and the registry entry need for one game: the folder's name and the master
// file's name without ".esm".
struct TInstall {
  std::string Key;  // where the game's installer registers its root
  std::string Value;
  std::string Folder;
  std::string Master;
};

const std::map<std::string, TInstall> kInstalls = {
    {"TES5",
     {"SOFTWARE\\WOW6432Node\\Bethesda Softworks\\Skyrim", "Installed Path", "Skyrim", "Skyrim"}},
    {"SSE",
     {"SOFTWARE\\WOW6432Node\\Bethesda Softworks\\Skyrim Special Edition", "Installed Path",
      "Skyrim Special Edition", "Skyrim"}},
    {"SSEVR",
     {"SOFTWARE\\WOW6432Node\\Bethesda Softworks\\Skyrim VR", "Installed Path", "SkyrimVR",
      "Skyrim"}},
    {"FO4",
     {"SOFTWARE\\WOW6432Node\\Bethesda Softworks\\Fallout4", "Installed Path", "Fallout 4",
      "Fallout4"}},
    {"FO4VR",
     {"SOFTWARE\\WOW6432Node\\Bethesda Softworks\\Fallout4VR", "Installed Path", "Fallout 4 VR",
      "Fallout4"}},
    {"FO76",
     {"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Fallout 76", "Path",
      "Fallout76", "SeventySix"}},
};

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps "\n" as one byte on Windows. The temporary stream closes at the end of the
  // statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

std::string Native(const std::string& path) {
  return NativeText(path).toStdString();
}

QString NativeText(const std::string& path) {
  return QDir::toNativeSeparators(QString::fromStdString(path));
}

void TTestRegistry::Set(const std::string& keyPath, const std::string& valueName,
                        const std::string& text) {
  fValues[RegistryName(keyPath, valueName)] = text;
}

platform::TRegistryValue TTestRegistry::ReadText(std::string_view keyPath,
                                                 std::string_view valueName) const {
  const auto found = fValues.find(RegistryName(keyPath, valueName));
  if (found == fValues.end()) return {};
  return {platform::TRegistryStatus::rsText, found->second, 1};
}

// The title is recorded even when the script has run out. An empty queue and a queued nullopt both
// act as a cancelled picker.
std::optional<std::string> TScriptedDialogs::NextAnswer(const std::string& title) {
  Titles.push_back(title);
  if (Answers.empty()) return std::nullopt;
  std::optional<std::string> answer = Answers.front();
  Answers.pop_front();
  if (answer) answer = Native(*answer);
  return answer;
}

std::optional<std::string> TScriptedDialogs::PickFolder(const std::string& title) {
  return NextAnswer(title);
}

std::optional<std::string> TScriptedDialogs::PickFile(const std::string& title,
                                                      const std::string& typeName,
                                                      const std::string& pattern) {
  return NextAnswer(title + " [" + typeName + ": " + pattern + "]");
}

std::vector<std::string> TScriptedDialogs::PickFiles(const std::string& title,
                                                    const std::string& typeName,
                                                    const std::string& pattern) {
  Titles.push_back(title + " [" + typeName + ": " + pattern + "]");
  // Unlike the single answers, these paths are handed over unchanged, so queue them in native
  // form, as WorkPath gives them.
  if (FileAnswers.empty()) return {};
  std::vector<std::string> answer = std::move(FileAnswers.front());
  FileAnswers.pop_front();
  return answer;
}

void TWindowTest::init() {
  fWork = std::make_unique<QTemporaryDir>();
  QVERIFY(fWork->isValid());
  fPreviousDir = QDir::currentPath();
  QDir::setCurrent(fWork->path());
  // One test object serves all functions of its class, so what the last function left behind must
  // go.
  fDialogs = {};
  fRegistry = {};
  // WorkPath reads fWork, so this can only follow its creation.
  fFolders.Root = WorkPath("user");
}

void TWindowTest::cleanup() {
  // Leave the folder before deleting it: Windows does not remove a process's current directory.
  QDir::setCurrent(fPreviousDir);
  fWork.reset();
}

std::string TWindowTest::WorkPath(const std::string& relative) const {
  return Native(fWork->path().toStdString() + "/" + relative);
}

std::string TWindowTest::MakeGameRoot(
    const std::string& folder, const std::string& master,
    const std::vector<std::pair<std::string, std::string>>& files) {
  const fs::path root = fs::path(WorkPath("games")) / folder;
  WriteText(root / "Data" / (master + ".esm"), "master");
  for (const auto& [path, text] : files) WriteText(root / "Data" / path, text);
  return root.string();
}

std::string TWindowTest::InstallGame(
    const std::string& shortName, const std::vector<std::pair<std::string, std::string>>& files) {
  // An unknown short name throws std::out_of_range here.
  const TInstall& install = kInstalls.at(shortName);
  const std::string root = MakeGameRoot(install.Folder, install.Master, files);
  fRegistry.Set(install.Key, install.Value, root);
  return root;
}

void TWindowTest::WriteSettings(const std::string& text) {
  WriteText(WorkPath("settings.vesk"), text);
}

// A missing file reads as an empty string, the same as an empty one.
std::string TWindowTest::ReadFile(const std::string& path) const {
  std::ifstream in(fs::path(WorkPath(path)), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The window gets pointers to the fixture's registry and folders, so it must not outlive the test
// object.
std::unique_ptr<app::TVeskWindow> TWindowTest::MakeWindow() {
  return std::make_unique<app::TVeskWindow>(games::TGameEnvironment{&fRegistry, &fFolders},
                                            fDialogs);
}

// Gives up after 30 seconds and returns false, so callers should check the result. Events are
// processed meanwhile, which lets results queued by the workers arrive.
bool TWindowTest::WaitIdle(const app::TVeskWindow& window) {
  return QTest::qWaitFor(
      [&] {
        const auto& state = window.State();
        return state.runningWorkers.load() == 0 && !state.isBuildingFileList.load() &&
               !state.isBuildingArchive.load();
      },
      30000);
}

void TWindowTest::Choose(app::TVeskWindow& window, const QString& gameName) {
  auto* combo = Control<QComboBox>(window, "GameSelect");
  const int index = combo->findText(gameName);
  if (index < 0) qFatal("game not offered: %s", qPrintable(gameName));
  combo->setCurrentIndex(index);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so it is sent by
  // hand.
  emit combo->activated(index);
}

void TWindowTest::Click(app::TVeskWindow& window, const char* buttonName) {
  // click() does nothing on a disabled button.
  Control<QPushButton>(window, buttonName)->click();
}

bool TWindowTest::PickFolder(app::TVeskWindow& window, const char* buttonName,
                             const std::string& folder) {
  fDialogs.Answers.push_back(folder);
  Click(window, buttonName);
  return WaitIdle(window);
}

}  // namespace vesk::test
