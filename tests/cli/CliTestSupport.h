#pragma once
// Runs the built vesk-archive program as a user would, in a fresh folder per test.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TestSupport.h"

namespace vesk {

using RunResult = test::TProgramRun;

std::string ReadText(const std::filesystem::path& path);

#ifndef _WIN32
// Runs the program on a pseudo-terminal, as from an interactive shell; returns what the
// terminal showed (stdout and stderr together).
std::string RunOnTerminal(const std::vector<std::string>& args);
#endif

class CliTest : public test::TempDirTest {
 protected:
  RunResult Run(const std::vector<std::string>& args, const test::TProgramOptions& options = {});
  RunResult RunIn(const std::filesystem::path& folder, const std::vector<std::string>& args);
  // The path as a user of this system types it.
  std::string P(std::string_view relative) const {
    return Path(relative).make_preferred().string();
  }
};

// Every file below `folder`, by relative path with "/".
std::map<std::string, test::Bytes> FilesBelow(const std::filesystem::path& folder);

}  // namespace vesk
