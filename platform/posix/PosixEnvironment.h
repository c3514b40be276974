#pragma once
// The variables of Wine and of the XDG base directories that the POSIX services honour, gathered in
// one record so tests can hand in their own instead of changing the process environment.
#include <filesystem>
#include <string>

namespace vesk::platform {

struct TPosixEnvironment {
  std::string WinePrefix;     // $WINEPREFIX
  std::string Home;           // $HOME
  std::string User;           // $USER
  std::string XdgConfigHome;  // $XDG_CONFIG_HOME
  std::string XdgDataHome;    // $XDG_DATA_HOME

  static TPosixEnvironment FromProcess();

  // $WINEPREFIX, else ~/.wine; empty when neither can be named.
  std::filesystem::path WinePrefixPath() const;
};

}  // namespace vesk::platform
