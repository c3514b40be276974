#pragma once
// The current user's documents folder (games keep their INI files below "My Games" there) and
// local application-data folder (where plugins.txt lives). An interface, so games can be given
// folders of a test's choosing.
#include <string>

namespace vesk::platform {

class IKnownFolders {
 public:
  virtual ~IKnownFolders() = default;
  // Empty when the system supplies no such folder.
  virtual std::string Documents() const = 0;
  virtual std::string LocalAppData() const = 0;
};

// The folders of the user running the program, looked up once.
const IKnownFolders& SystemKnownFolders();

}  // namespace vesk::platform
