#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string_view>

#include "platform/Paths.h"
#include "platform/Process.h"

extern char** environ;

namespace vesk::platform {
namespace {

[[noreturn]] void ThrowSystemError(const std::string& what, int error) {
  throw EProcessError(what + ": " + std::strerror(error));
}

// Closes the pipe's ends and the spawn records on every way out of the constructor.
struct TSpawnSetup {
  int Pipe[2] = {-1, -1};
  posix_spawn_file_actions_t Actions{};
  bool HaveActions = false;
  posix_spawnattr_t Attributes{};
  bool HaveAttributes = false;
  ~TSpawnSetup() {
    for (int end : Pipe)
      if (end >= 0) ::close(end);
    if (HaveActions) posix_spawn_file_actions_destroy(&Actions);
    if (HaveAttributes) posix_spawnattr_destroy(&Attributes);
  }
};

// An ignored signal stays ignored in a started program: this one ignores SIGPIPE, the child
// gets the default back, as any program started from a shell has it.
void DefaultSignalsForChild(TSpawnSetup& setup, const std::string& program) {
  if (int error = posix_spawnattr_init(&setup.Attributes))
    ThrowSystemError("Cannot start " + program, error);
  setup.HaveAttributes = true;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&setup.Attributes, &defaults);
  posix_spawnattr_setflags(&setup.Attributes, POSIX_SPAWN_SETSIGDEF);
}

// Windows programs begin with the letters "MZ"; the system does not run them by itself.
bool IsWindowsProgram(const std::string& program) {
  std::ifstream file(ToFsPath(program), std::ios::binary);
  char mark[2] = {};
  return file.read(mark, sizeof mark) && mark[0] == 'M' && mark[1] == 'Z';
}

// The caller's environment for Wine: the prefix when one is given, and Wine's own diagnostics
// (which would fill the log) off unless the user asked for them.
std::vector<std::string> WineEnvironment(const std::filesystem::path& winePrefix) {
  std::vector<std::string> variables;
  bool debugSet = false;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view text = *variable;
    if (!winePrefix.empty() && text.starts_with("WINEPREFIX=")) continue;
    debugSet = debugSet || text.starts_with("WINEDEBUG=");
    variables.emplace_back(text);
  }
  if (!winePrefix.empty()) variables.push_back("WINEPREFIX=" + winePrefix.string());
  if (!debugSet) variables.emplace_back("WINEDEBUG=-all");
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

TPipedProcess::TPipedProcess(const std::string& commandLine,
                             const std::filesystem::path& workingFolder,
                             const std::filesystem::path& winePrefix) {
  std::vector<std::string> arguments = SplitCommandLine(commandLine);
  if (arguments.empty() || arguments.front().empty())
    throw EProcessError("The command line names no program");
  // The child changes folder before it starts, so a relative program path is made absolute here,
  // against the caller's own folder, as Windows resolves it.
  std::string program = arguments.front();
  if (program.find('/') != std::string::npos && !IsRootedPath(program))
    program = arguments.front() = FromFsPath(std::filesystem::absolute(ToFsPath(program)));
  const bool throughWine = program.find('/') != std::string::npos && IsWindowsProgram(program);
  std::vector<std::string> environment;
  if (throughWine) {
    arguments.insert(arguments.begin(), "wine");
    environment = WineEnvironment(winePrefix);
  }

  TSpawnSetup setup;
  if (::pipe2(setup.Pipe, O_CLOEXEC) != 0) ThrowSystemError("Cannot create a pipe", errno);
  if (int error = posix_spawn_file_actions_init(&setup.Actions))
    ThrowSystemError("Cannot start " + program, error);
  setup.HaveActions = true;
  posix_spawn_file_actions_adddup2(&setup.Actions, setup.Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.Actions, setup.Pipe[1], STDERR_FILENO);
  const std::string folder = workingFolder.string();
  posix_spawn_file_actions_addchdir_np(&setup.Actions, folder.c_str());
  DefaultSignalsForChild(setup, program);

  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  char** const childEnvironment = throughWine ? envp.data() : environ;
  pid_t pid = -1;
  const int error = arguments.front().find('/') != std::string::npos
                        ? posix_spawn(&pid, argv[0], &setup.Actions, &setup.Attributes, argv.data(),
                                      childEnvironment)
                        : posix_spawnp(&pid, argv[0], &setup.Actions, &setup.Attributes,
                                       argv.data(), childEnvironment);
  if (error == ENOENT && throughWine)
    throw EProcessError("Cannot start " + program +
                        ": it is a Windows program, and Wine is needed to run it here (no wine "
                        "was found on PATH)");
  if (error != 0) ThrowSystemError("Cannot start " + program, error);
  fPid = pid;
  // Only the child holds the write end now, so the pipe ends when the child (and whatever it
  // handed the end to) is gone.
  fReadPipe = setup.Pipe[0];
  setup.Pipe[0] = -1;
}

TPipedProcess::~TPipedProcess() {
  if (fReadPipe >= 0) ::close(fReadPipe);
  if (fWaited || fPid <= 0) return;
  try {
    Wait();
  } catch (const EProcessError&) {
  }
}

std::size_t TPipedProcess::Read(void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(fReadPipe, buffer, count);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) ThrowSystemError("Cannot read the program's output", errno);
  }
}

int TPipedProcess::Wait() {
  if (fWaited) return fExitCode;
  int status = 0;
  while (::waitpid(fPid, &status, 0) < 0)
    if (errno != EINTR) ThrowSystemError("Cannot wait for the program", errno);
  fWaited = true;
  fExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return fExitCode;
}

}  // namespace vesk::platform
