#ifdef _WIN32
#include <windows.h>

#include <string>

#include "platform/Interrupts.h"
#include "platform/UnfinishedFiles.h"

namespace vesk::platform {
namespace {

std::string* gMessage = nullptr;

// Windows runs the handler on a thread of its own, so it may do the work itself.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // The statuses of the POSIX build: 130 for Ctrl-C, 143 for the other requests to end.
  EndCleanly(*gMessage, event == CTRL_C_EVENT ? 130 : 143);
}

}  // namespace

void EndCleanlyOnInterrupt(const std::string& message) {
  gMessage = new std::string(message);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void EndCleanly(const std::string& message, int status) {
  RemoveUnfinishedFilesForGood();
  const std::string line = message + "\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace vesk::platform
#endif
