#pragma once
// The dialogs the window opens: the folder and file pickers and the error box. An interface, so
// tests answer them from a script instead of a person.
#include <optional>
#include <string>
#include <vector>

namespace vesk::app {

class IUserDialogs {
 public:
  virtual ~IUserDialogs() = default;
  // An existing folder, or nothing when cancelled. Opens in the working folder.
  virtual std::optional<std::string> PickFolder(const std::string& title) = 0;
  // An existing file matching pattern (shown as a file type named typeName), or nothing.
  virtual std::optional<std::string> PickFile(const std::string& title, const std::string& typeName,
                                              const std::string& pattern) = 0;
  // Existing files matching pattern, several at once; none when cancelled.
  virtual std::vector<std::string> PickFiles(const std::string& title, const std::string& typeName,
                                             const std::string& pattern) = 0;
  virtual void ShowError(const std::string& message) = 0;
};

}  // namespace vesk::app
