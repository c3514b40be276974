#pragma once
// A program run with its standard output and standard error going into one pipe that the caller
// reads to its end (the texture packer is run this way). Its command line is one string with the
// quoting of Windows programs.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::platform {

class EProcessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments a Windows program sees in its command line: the program name up to the first
// blank (or between its quotes), then arguments split at blanks outside quotes, where 2n
// backslashes before a quote give n backslashes and 2n+1 give n and a literal quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

class TPipedProcess {
 public:
  // Starts the program named first in the command line, hidden, in workingFolder, with the
  // caller's standard input. Throws EProcessError with the system's reason. Outside Windows a
  // Windows program (a file that begins with "MZ") is started through the `wine` found on PATH,
  // in winePrefix when one is given; without wine the error says that Wine is needed.
  TPipedProcess(const std::string& commandLine, const std::filesystem::path& workingFolder,
                const std::filesystem::path& winePrefix = {});
  // Waits for a program still running, so none is left behind unwaited.
  ~TPipedProcess();
  TPipedProcess(const TPipedProcess&) = delete;
  TPipedProcess& operator=(const TPipedProcess&) = delete;

  // Up to count bytes of output as they arrive; 0 once no writer holds the pipe any more.
  // Throws EProcessError.
  std::size_t Read(void* buffer, std::size_t count);
  // Waits without a time limit and returns the exit code.
  int Wait();

 private:
#ifdef _WIN32
  void* fProcess = nullptr;
  void* fReadPipe = nullptr;
#else
  int fPid = -1;
  int fReadPipe = -1;
#endif
  bool fWaited = false;
  int fExitCode = 0;
};

}  // namespace vesk::platform
