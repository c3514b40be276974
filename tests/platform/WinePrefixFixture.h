#pragma once
// A Wine prefix inside a test's folder: drive_c, the dosdevices link of C: and a system.reg that
// holds the keys a test adds.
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

  const std::filesystem::path& Root() const { return fRoot; }
  // drive_c with every link resolved, as the registry maps C: paths to it.
  std::filesystem::path DriveC() const;

 private:
  void WriteSystemReg() const;

  std::filesystem::path fRoot;
  std::string fSections;
};

// "name"="text" with system.reg's escaping of "\" and the quote.
std::string StringValue(std::string_view name, std::string_view text);

}  // namespace vesk::test
