/*
 * Implements IUserDialogs with Qt widgets, holding just the parent window that its dialogs open
 * over.
 */
#pragma once
// The platform's standard folder and file dialogs and a modal error box.
#include "app/UserDialogs.h"

class QWidget;

namespace vesk::app {

class TQtUserDialogs final : public IUserDialogs {
 public:
  void SetParent(QWidget* parent) { fParent = parent; }
  std::optional<std::string> PickFolder(const std::string& title) override;
  std::optional<std::string> PickFile(const std::string& title, const std::string& typeName,
                                      const std::string& pattern) override;
  std::vector<std::string> PickFiles(const std::string& title, const std::string& typeName,
                                     const std::string& pattern) override;
  void ShowError(const std::string& message) override;

 private:
  // Not owned, so it must outlive its use here or be reset through SetParent; while null, dialogs
  // open without a parent.
  QWidget* fParent = nullptr;
};

}  // namespace vesk::app
