#include "cli/ConsolePort.h"

#include <array>
#include <cstdio>
#include <ostream>

namespace vesk::cli {
namespace {

constexpr std::array<std::string_view, 3> kWorkerNames = {
    "Background Loader: ", "Background Archiver: ", "Archive2: "};
constexpr int kBarWidth = 40;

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
