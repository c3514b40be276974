#include "tests/cli/CliTestSupport.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace vesk {

namespace fs = std::filesystem;

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const fs::path& path) {
  const test::Bytes bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string CommandLine(const std::vector<std::string>& args) {
  std::string command = Quote(VESK_ARCHIVE_EXE);
  for (const auto& arg : args) command += " " + Quote(arg);
  return command;
}

std::string RunOnTerminal(const std::vector<std::string>& args) {
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", CommandLine(args).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
  close(terminal);
  waitpid(child, nullptr, 0);
  return shown;
}

RunResult CliTest::Run(const std::vector<std::string>& args, const std::string& prefix,
                       const std::string& suffix) {
  const std::string command = prefix + CommandLine(args) + suffix + " >" +
                              Quote(Path("stdout.txt").string()) + " 2>" +
                              Quote(Path("stderr.txt").string());
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(Path("stdout.txt")),
          ReadText(Path("stderr.txt"))};
}

RunResult CliTest::RunIn(const fs::path& folder, const std::vector<std::string>& args) {
  return Run(args, "cd " + Quote(folder.string()) + " && ");
}

RunResult CliTest::RunOnFullDisk(const std::vector<std::string>& args, std::uint64_t bytes) {
  const int code =
      test::RunWithFileSizeLimit(CommandLine(args) + " >" + Quote(Path("stdout.txt").string()) +
                                     " 2>" + Quote(Path("stderr.txt").string()),
                                 bytes);
  return {code, ReadText(Path("stdout.txt")), ReadText(Path("stderr.txt"))};
}

std::map<std::string, test::Bytes> FilesBelow(const fs::path& folder) {
  std::map<std::string, test::Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = test::ReadFileBytes(entry.path());
  return files;
}

}  // namespace vesk
