#include <windows.h>

#include "platform/Process.h"
#include "platform/win32/WideString.h"

namespace vesk::platform {
namespace {

[[noreturn]] void ThrowSystemError(const std::string& what, DWORD error) {
  throw EProcessError(what + ": " + SystemErrorMessage(error));
}

// Closes whatever handles the constructor still holds on every way out of it.
struct THandles {
  HANDLE Read = nullptr;
  HANDLE Write = nullptr;
  ~THandles() {
    if (Read) CloseHandle(Read);
    if (Write) CloseHandle(Write);
  }
};

}  // namespace

// Windows runs its own programs; there is no Wine prefix to choose.
TPipedProcess::TPipedProcess(const std::string& commandLine,
                             const std::filesystem::path& workingFolder,
                             const std::filesystem::path& /*winePrefix*/) {
  THandles pipe;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&pipe.Read, &pipe.Write, &inherit, 0))
    ThrowSystemError("Cannot create a pipe", GetLastError());
  // Only the write end goes to the child; an inherited read end would keep the pipe open.
  SetHandleInformation(pipe.Read, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = pipe.Write;
  startup.hStdError = pipe.Write;

  std::wstring line = Utf8ToWide(commandLine);  // CreateProcessW may write into it
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      workingFolder.wstring().c_str(), &startup, &process))
    ThrowSystemError("Cannot start " + commandLine, GetLastError());
  CloseHandle(process.hThread);
  fProcess = process.hProcess;
  fReadPipe = pipe.Read;
  pipe.Read = nullptr;
}

TPipedProcess::~TPipedProcess() {
  if (fReadPipe) CloseHandle(fReadPipe);
  if (!fProcess) return;
  if (!fWaited) WaitForSingleObject(fProcess, INFINITE);
  CloseHandle(fProcess);
}

std::size_t TPipedProcess::Read(void* buffer, std::size_t count) {
  DWORD got = 0;
  if (ReadFile(fReadPipe, buffer, static_cast<DWORD>(count), &got, nullptr)) return got;
  const DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE) return 0;  // every writer has closed its end
  ThrowSystemError("Cannot read the program's output", error);
}

int TPipedProcess::Wait() {
  if (fWaited) return fExitCode;
  if (WaitForSingleObject(fProcess, INFINITE) == WAIT_FAILED)
    ThrowSystemError("Cannot wait for the program", GetLastError());
  DWORD code = 0;
  GetExitCodeProcess(fProcess, &code);
  fWaited = true;
  fExitCode = static_cast<int>(code);
  return fExitCode;
}

}  // namespace vesk::platform
