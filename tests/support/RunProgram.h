#pragma once
// Runs a built program as a user would from a shell: given arguments, a working folder, its
// standard output and standard error captured apart.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::test {

struct TProgramRun {
  int Code;
  std::string Out;
  std::string Err;
};

struct TProgramOptions {
  // Empty: the test's own working folder.
  std::filesystem::path WorkingFolder = {};
  // Words put in front of the program (a user switch); POSIX only.
  std::vector<std::string> Wrapper = {};
  // "NAME=value" entries added to the program's environment.
  std::vector<std::string> Environment = {};
  // A file the program reads as its standard input; empty: the test's own.
  std::filesystem::path StandardInput = {};
  // Above 0: no file the program writes grows past this many bytes, as on a disk that fills up
  // there; POSIX only.
  std::uint64_t FileSizeLimit = 0;
};

#ifndef _WIN32
// The argument in single quotes, for sh.
std::string ShellQuote(const std::string& arg);
#endif

// The output goes through files named after `captureBase` (".out" and ".err" appended).
TProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& captureBase,
                       const TProgramOptions& options = {});

}  // namespace vesk::test
