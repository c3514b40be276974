/*
 * Draws a text bar on stderr and keeps other output from landing inside it. Files are counted
 * atomically without a lock, while drawing and printing share one mutex. Under it, fLineOpen
 * records that the bar's line has no newline yet, so every printed message first closes that line.
 */
#include "cli/ProgressBar.h"

#include <cstdio>
#include <string>

#include "cli/Commands.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vesk::cli {
namespace {

constexpr std::size_t kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string BarText(std::size_t done, std::size_t total, const std::string& verb) {
  // An empty total counts as complete, which avoids dividing by zero; 7 of 20 files fill 7 * 30 /
  // 20 = 10 cells. A done above total would make the padding count below wrap around.
  const std::size_t filled = total == 0 ? kBarWidth : done * kBarWidth / total;
  const std::size_t percent = total == 0 ? 100 : done * 100 / total;
  return "\r[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
         std::to_string(percent) + "% " + verb + ' ' + std::to_string(done) + " of " +
         std::to_string(total) + " files";
}

}  // namespace

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

TProgressBar::TProgressBar(std::string verb, std::size_t total, bool show)
    : fVerb(std::move(verb)), fTotal(total), fShow(show) {}

TProgressBar::~TProgressBar() {
  Finish();
}

void TProgressBar::Step() {
  const std::size_t done = ++fDone;
  if (fShow) Draw(done);
}

void TProgressBar::Draw(std::size_t done) {
  std::lock_guard guard(fMutex);
  const auto now = std::chrono::steady_clock::now();
  // The last file always draws, so the bar ends at 100 %.
  if (done != fTotal && fLineOpen && now - fLastDrawn < kRedrawInterval) return;
  fLastDrawn = now;
  std::fputs(BarText(done, fTotal, fVerb).c_str(), stderr);
  std::fflush(stderr);
  fLineOpen = true;
}

void TProgressBar::PrintError(std::string_view message) {
  std::lock_guard guard(fMutex);
  EndLine();
  // The qualified name picks the free function; unqualified, this method would call itself and
  // lock again.
  cli::PrintError(message);
}

void TProgressBar::PrintLine(std::string_view line) {
  std::lock_guard guard(fMutex);
  EndLine();
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void TProgressBar::Finish() {
  std::lock_guard guard(fMutex);
  EndLine();
}

// Callers hold fMutex. Clearing the flag makes a repeated Finish harmless and lets the next Draw
// skip the redraw interval.
void TProgressBar::EndLine() {
  if (fLineOpen) std::fputc('\n', stderr);
  fLineOpen = false;
}

}  // namespace vesk::cli
