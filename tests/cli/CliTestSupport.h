#pragma once
// Runs the built vesk-archive program as a user would, from a shell, in a fresh folder per test.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TestSupport.h"

namespace vesk {

struct RunResult {
  int Code;
  std::string Out;
  std::string Err;
};

// The argument in single quotes, for sh.
std::string Quote(const std::string& arg);
std::string ReadText(const std::filesystem::path& path);
// The program with its arguments, quoted for sh.
std::string CommandLine(const std::vector<std::string>& args);

// Runs the program on a pseudo-terminal, as from an interactive shell; returns what the
// terminal showed (stdout and stderr together).
std::string RunOnTerminal(const std::vector<std::string>& args);

class CliTest : public test::TempDirTest {
 protected:
  // `prefix` goes in front of the program (a working folder change, a user switch); `suffix`
  // after it (an input redirection).
  RunResult Run(const std::vector<std::string>& args, const std::string& prefix = "",
                const std::string& suffix = "");
  RunResult RunIn(const std::filesystem::path& folder, const std::vector<std::string>& args);
  // As on a disk that fills up once any file the program writes reaches `bytes`.
  RunResult RunOnFullDisk(const std::vector<std::string>& args, std::uint64_t bytes);
  std::string P(std::string_view relative) const { return Path(relative).string(); }
};

// Every file below `folder`, by relative path.
std::map<std::string, test::Bytes> FilesBelow(const std::filesystem::path& folder);

}  // namespace vesk
