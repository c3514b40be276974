#pragma once
// A one-line progress bar on stderr for commands that work through many files. It draws only
// when stderr is a terminal, so logs and pipes get nothing but the real messages.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace vesk::cli {

bool StderrIsTerminal();

class TProgressBar {
 public:
  // `verb` says what happened to each file ("Packed", "Extracted").
  TProgressBar(std::string verb, std::size_t total, bool show = StderrIsTerminal());
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

  // One more file done; any thread may call it.
  void Step();
  // Writes an error line on stderr without mixing it into the bar.
  void PrintError(std::string_view message);
  // Writes a line of output on stdout, the same way.
  void PrintLine(std::string_view line);
  // Ends the bar's line, so what follows starts on a line of its own.
  void Finish();

 private:
  void Draw(std::size_t done);
  void EndLine();

  const std::string fVerb;
  const std::size_t fTotal;
  const bool fShow;
  std::atomic<std::size_t> fDone{0};
  std::mutex fMutex;
  bool fLineOpen = false;
  std::chrono::steady_clock::time_point fLastDrawn{};
};

}  // namespace vesk::cli
