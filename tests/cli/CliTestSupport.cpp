/*
 * Starts the program under test and gathers what it leaves behind. Run and RunIn go through
 * RunProgram, while RunOnTerminal hands /bin/sh one command line with each argument quoted. The
 * remaining helpers read files back for comparison.
 */
#include "tests/cli/CliTestSupport.h"

#ifndef _WIN32
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vesk {

namespace fs = std::filesystem;

#ifndef _WIN32
namespace {

std::string CommandLine(const std::vector<std::string>& args) {
  std::string command = test::ShellQuote(VESK_ARCHIVE_EXE);
  for (const auto& arg : args) command += " " + test::ShellQuote(arg);
  return command;
}

}  // namespace

std::string RunOnTerminal(const std::vector<std::string>& args) {
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", CommandLine(args).c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  // On Linux, read gives an error rather than 0 once the child's side has closed, so both end the
  // loop. Draining before waitpid matters: a child blocked on a full terminal would never exit.
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
  close(terminal);
  waitpid(child, nullptr, 0);
  return shown;
}

#endif

std::string ReadText(const fs::path& path) {
  const test::Bytes bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

RunResult CliTest::Run(const std::vector<std::string>& args, const test::TProgramOptions& options) {
  return test::RunProgram(VESK_ARCHIVE_EXE, args, Path("output"), options);
}

RunResult CliTest::RunIn(const fs::path& folder, const std::vector<std::string>& args) {
  return Run(args, {.WorkingFolder = folder});
}

std::map<std::string, test::Bytes> FilesBelow(const fs::path& folder) {
  std::map<std::string, test::Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] =
          test::ReadFileBytes(entry.path());
  return files;
}

}  // namespace vesk
