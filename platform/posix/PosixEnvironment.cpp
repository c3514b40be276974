/*
 * Copies the process environment into a record and derives the Wine prefix from it; unset and
 * empty variables look the same, so an empty WINEPREFIX also falls back to the home folder.
 */
#include "platform/posix/PosixEnvironment.h"

#include <cstdlib>

#include "platform/Paths.h"

namespace vesk::platform {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

TPosixEnvironment TPosixEnvironment::FromProcess() {
  return {Variable("WINEPREFIX"), Variable("HOME"), Variable("USER"), Variable("XDG_CONFIG_HOME"),
          Variable("XDG_DATA_HOME")};
}

std::filesystem::path TPosixEnvironment::WinePrefixPath() const {
  if (!WinePrefix.empty()) return ToFsPath(WinePrefix);
  if (!Home.empty()) return ToFsPath(Home) / ".wine";
  return {};
}

}  // namespace vesk::platform
