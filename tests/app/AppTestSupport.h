#pragma once
// Fixtures of the window tests: a machine of the test's own (registry entries, per-user folders,
// game installations below a temporary folder that is also the working folder), dialogs that
// answer from a script, and helpers that drive the window through its named controls.
#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/UserDialogs.h"
#include "app/VeskWindow.h"
#include "games/BethesdaGame.h"

namespace vesk::test {

class TTestRegistry final : public platform::IRegistry {
 public:
  void Set(const std::string& keyPath, const std::string& valueName, const std::string& text);
  platform::TRegistryValue ReadText(std::string_view keyPath,
                                    std::string_view valueName) const override;
  std::string ToNativePath(std::string_view windowsPath) const override {
    return std::string(windowsPath);
  }

 private:
  std::map<std::string, std::string> fValues;  // "key|value", lower case
};

// A path with the system's own separators ("\\" on Windows), as the system's pickers and folder
// look-ups hand paths over and as the window shows the paths it builds.
std::string Native(const std::string& path);
QString NativeText(const std::string& path);

class TTestFolders final : public platform::IKnownFolders {
 public:
  std::string Documents() const override { return Native(Root + "/Documents"); }
  std::string LocalAppData() const override { return Native(Root + "/AppData/Local"); }
  std::string Root;
};

class TScriptedDialogs final : public app::IUserDialogs {
 public:
  std::optional<std::string> PickFolder(const std::string& title) override;
  std::optional<std::string> PickFile(const std::string& title, const std::string& typeName,
                                      const std::string& pattern) override;
  // Answers with the next entry of FileAnswers (nothing when none is left).
  std::vector<std::string> PickFiles(const std::string& title, const std::string& typeName,
                                     const std::string& pattern) override;
  void ShowError(const std::string& message) override { Errors.push_back(message); }

  std::deque<std::optional<std::string>> Answers;  // the next picker's answer; nothing = cancel
  std::deque<std::vector<std::string>> FileAnswers;  // the next multi-file picker's answer
  std::vector<std::string> Titles;                 // every picker's title, in order
  std::vector<std::string> Errors;

 private:
  std::optional<std::string> NextAnswer(const std::string& title);
};

// Base of the window test classes: each test function gets a fresh working folder and machine.
class TWindowTest : public QObject {
  Q_OBJECT

 public:
  // Waits until no worker runs and the window is idle again.
  static bool WaitIdle(const app::TVeskWindow& window);

 protected:
  // The game's root with Data/<master>.esm and the given loose files (path below Data, text).
  std::string MakeGameRoot(const std::string& folder, const std::string& master,
                           const std::vector<std::pair<std::string, std::string>>& files = {});
  // A root as MakeGameRoot, registered where the registry lookup of the short name finds it.
  std::string InstallGame(const std::string& shortName,
                          const std::vector<std::pair<std::string, std::string>>& files = {});
  void WriteSettings(const std::string& text);
  std::string ReadFile(const std::string& path) const;
  std::string WorkPath(const std::string& relative) const;

  std::unique_ptr<app::TVeskWindow> MakeWindow();
  static void Choose(app::TVeskWindow& window, const QString& gameName);
  static void Click(app::TVeskWindow& window, const char* buttonName);
  // Clicks a button whose folder picker answers `folder`, then waits as WaitIdle does.
  bool PickFolder(app::TVeskWindow& window, const char* buttonName, const std::string& folder);

  template <typename T>
  static T* Control(app::TVeskWindow& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
  }

  TScriptedDialogs fDialogs;
  TTestRegistry fRegistry;
  TTestFolders fFolders;

 protected slots:
  void init();
  void cleanup();

 private:
  std::unique_ptr<QTemporaryDir> fWork;
  QString fPreviousDir;
};

}  // namespace vesk::test
