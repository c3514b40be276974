#pragma once
// A Wine prefix inside a test's folder: drive_c, the dosdevices link of C: and a system.reg and
// user.reg that hold the keys a test adds.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::test {

class TWinePrefix {
 public:
  // Creates drive_c and dosdevices/c: -> ../drive_c below root.
  explicit TWinePrefix(std::filesystem::path root);

  // Adds a key (Windows form, "Software\Vendor\Game") with value lines exactly as system.reg holds
  // them, and rewrites system.reg.
  void AddKey(std::string_view key, std::vector<std::string> valueLines);
  // The same for the current user's hive, user.reg.
  void AddUserKey(std::string_view key, std::vector<std::string> valueLines);

  const std::filesystem::path& Root() const { return fRoot; }
  // drive_c with every link resolved, as the registry maps C: paths to it.
  std::filesystem::path DriveC() const;

 private:
  static void AddSection(std::string& sections, std::string_view key,
                         const std::vector<std::string>& valueLines);
  void WriteHives() const;

  std::filesystem::path fRoot;
  std::string fSystemSections;
  std::string fUserSections;
};

// "name"="text" with system.reg's escaping of "\" and the quote.
std::string StringValue(std::string_view name, std::string_view text);

}  // namespace vesk::test
