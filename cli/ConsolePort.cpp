#include "cli/ConsolePort.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <ostream>
#include <string>
#include <system_error>

#include "platform/Interrupts.h"

namespace vesk::cli {
namespace {

constexpr std::array<std::string_view, 3> kWorkerNames = {
    "Background Loader: ", "Background Archiver: ", "Archive2: "};
constexpr int kBarWidth = 40;

// The log is what the user asked to see; once it cannot be written (the reader of a pipe went
// away, as with `| head`) the run ends as an interruption does, status 141 as for SIGPIPE.
[[noreturn]] void EndForLostLog() {
  const int error = errno;
  const std::string reason =
      error != 0 ? std::error_code(error, std::generic_category()).message() : "write failed";
  platform::EndCleanly("vesk-archive: cannot write the log to standard output (" + reason +
                           "); the unfinished archive or file was removed",
                       141);
}

}  // namespace

bool IsErrorLine(std::string_view line) {
  if (line.starts_with('[')) {
    const std::size_t stamp = line.find("] ");
    if (stamp != std::string_view::npos) line.remove_prefix(stamp + 2);
  }
  for (std::string_view name : kWorkerNames)
    if (line.starts_with(name)) line.remove_prefix(name.size());
  return line.starts_with("Error: ") || line.starts_with("Couldn't copy ");
}

void TConsolePort::RunOnUiThread(const std::function<void()>& effect) {
  std::lock_guard guard(fMutex);
  effect();
}

// Status-only lines never reach the window's log, so they are not printed either.
void TConsolePort::AddMessage(const std::string& message, bool onStatus, bool onlyStatus) {
  if (onStatus && onlyStatus) return;
  ClearProgress();
  fLog << message << '\n' << std::flush;
  if (!fLog) EndForLostLog();
  if (IsErrorLine(message)) ++fErrors;
  DrawProgress();
}

void TConsolePort::SetProgress(int position) {
  fPosition = position;
  DrawProgress();
}

void TConsolePort::Finish() {
  std::lock_guard guard(fMutex);
  ClearProgress();
}

void TConsolePort::DrawProgress() {
  if (!fShowProgress || fPosition == 0) return;
  const int filled = fPosition * kBarWidth / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(kBarWidth - filled, ' ').c_str(), fPosition);
  std::fflush(stderr);
  fProgressShown = true;
}

void TConsolePort::ClearProgress() {
  if (!fProgressShown) return;
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 7, "");
  std::fflush(stderr);
  fProgressShown = false;
}

}  // namespace vesk::cli
