/*
 * Starts a program with its output sent to two files, waits for it to end, and returns the exit
 * code with the text of both files. RunProgram is the common entry; Start has one form per
 * platform. On Windows it builds a command line and an environment block for CreateProcessW,
 * elsewhere it builds one sh command that RunShell runs in a forked child. There is no timeout, so
 * a program that never ends blocks the test.
 */
#include "tests/support/RunProgram.h"

#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/WideString.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vesk::test {
namespace {

// Text-mode output ends its lines with CR LF on Windows; the tests compare lines.
std::string OutputText(const fs::path& path) {
  const Bytes bytes = ReadFileBytes(path);
  std::string text(bytes.begin(), bytes.end());
#ifdef _WIN32
  // Only a CR directly before an LF is dropped: `a\r\r\n` becomes `a\r\n`, and a lone CR stays
  // visible to the test.
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  return lines;
#else
  return text;
#endif
}

fs::path WithSuffix(const fs::path& base, const char* suffix) {
  fs::path path = base;
  // Appends to the name itself, so `run.1` becomes `run.1.out`; replacing the extension would lose
  // the `.1`.
  path += suffix;
  return path;
}

#ifdef _WIN32

// One argument as the C runtime of the started program splits it back: quoted, with the
// backslashes before a quote doubled.
std::wstring QuoteArgument(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: `a\"b` holds one, so three are written and then
    // the quote, while those in `C:\x` stay single.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled too; otherwise `C:\dir\` would
  // escape it and swallow the next argument.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

HANDLE OpenInherited(const fs::path& path, DWORD access, DWORD disposition) {
  // The TRUE makes the handle inheritable, without which the started program could not use it.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The caller's environment block with the additions in front (the first entry of a name wins).
std::wstring EnvironmentBlock(const std::vector<std::string>& additions) {
  std::wstring block;
  for (const std::string& entry : additions) block += platform::Utf8ToWide(entry) + L'\0';
  wchar_t* current = GetEnvironmentStringsW();
  // Entries end with a NUL each and the block with an empty entry, hence the step of length plus
  // one here and the extra NUL at the end.
  for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1)
    block += std::wstring(entry) + L'\0';
  FreeEnvironmentStringsW(current);
  return block + L'\0';
}

int Start(const fs::path& program, const std::vector<std::string>& args, const fs::path& out,
          const fs::path& err, const TProgramOptions& options) {
  std::wstring line = QuoteArgument(program.wstring());
  for (const std::string& arg : args) line += L" " + QuoteArgument(platform::Utf8ToWide(arg));
  const HANDLE outFile = OpenInherited(out, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE errFile = OpenInherited(err, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE inFile = options.StandardInput.empty()
                            ? nullptr
                            : OpenInherited(options.StandardInput, GENERIC_READ, OPEN_EXISTING);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // STARTF_USESTDHANDLES replaces all three handles at once, so the test's own input has to be
  // passed on explicitly.
  startup.hStdInput = inFile != nullptr ? inFile : GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outFile;
  startup.hStdError = errFile;
  std::wstring environment = EnvironmentBlock(options.Environment);
  const std::wstring folder = options.WorkingFolder.wstring();
  PROCESS_INFORMATION process{};
  // The program is named only by the first, quoted word of the line, so spaces in its path do not
  // split it. The line is passed as a writable buffer because CreateProcessW may change it.
  const BOOL started = CreateProcessW(
      nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
      folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  // The program has inherited its own copies; these are closed whether or not it started.
  CloseHandle(outFile);
  CloseHandle(errFile);
  if (inFile != nullptr) CloseHandle(inFile);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

#else

// Runs `command` with /bin/sh; returns its exit status, or -1 when it did not exit normally.
int RunShell(const std::string& command, std::uint64_t fileSizeLimit) {
  const pid_t child = fork();
  if (child == 0) {
    // Set in the child, so the test process keeps its own limit. The shell passes it on to the
    // program, and it covers the captured output files as well.
    if (fileSizeLimit == 0 || LimitFileSize(fileSizeLimit))
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached when the limit or the exec failed. _exit skips the exit handlers and stream buffers
    // copied from the test process, which would otherwise run or be written twice.
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Start(const fs::path& program, const std::vector<std::string>& args, const fs::path& out,
          const fs::path& err, const TProgramOptions& options) {
  // A full command looks like `cd 'w' && env 'A=1' 'wrapper' 'prog' 'arg' <'in' >'x.out'
  // 2>'x.err'`. The redirections belong to the part after `&&`, so relative paths in them are
  // resolved inside the working folder, and a failed cd creates no output files.
  std::string command;
  if (!options.WorkingFolder.empty())
    command += "cd " + ShellQuote(options.WorkingFolder.string()) + " && ";
  if (!options.Environment.empty()) command += "env ";
  for (const std::string& entry : options.Environment) command += ShellQuote(entry) + " ";
  for (const std::string& word : options.Wrapper) command += ShellQuote(word) + " ";
  command += ShellQuote(program.string());
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  if (!options.StandardInput.empty()) command += " <" + ShellQuote(options.StandardInput.string());
  command += " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
  return RunShell(command, options.FileSizeLimit);
}

#endif

}  // namespace

#ifndef _WIN32
std::string ShellQuote(const std::string& arg) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
  // quote added and the string reopened: `it's` becomes `'it'\''s'`. An empty argument still
  // yields `''` and is not lost.
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
#endif

TProgramRun RunProgram(const fs::path& program, const std::vector<std::string>& args,
                       const fs::path& captureBase, const TProgramOptions& options) {
  const fs::path out = WithSuffix(captureBase, ".out");
  const fs::path err = WithSuffix(captureBase, ".err");
  // Start returns only after the program has ended, so both files are complete when they are read.
  // If they were never created, both texts are empty.
  const int code = Start(program, args, out, err, options);
  return {code, OutputText(out), OutputText(err)};
}

}  // namespace vesk::test
