#pragma once
// The window port of the command line: the log's lines go to an output stream exactly as the
// window's log shows them, the progress bar to stderr when that is a terminal.
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>

#include "pipeline/WindowPort.h"

namespace vesk::cli {

// A logged line that reports a failure: "Error: ..." or a failed copy, after the stamp and the
// worker's name.
bool IsErrorLine(std::string_view line);

class TConsolePort final : public pipeline::IVeskWindowPort {
 public:
  TConsolePort(std::ostream& log, bool showProgress) : fLog(log), fShowProgress(showProgress) {}

  // Effects come from several worker threads; they run one at a time, in call order.
  void RunOnUiThread(const std::function<void()>& effect) override;
  void AddMessage(const std::string& message, bool onStatus, bool onlyStatus) override;
  void SetProgress(int position) override;
  void SetBusy(bool, bool) override {}
  void SetRunEnabled(bool) override {}
  void AppendFileList(const std::vector<std::string>&) override {}

  // Ends the progress line.
  void Finish();
  int Errors() const { return fErrors; }

 private:
  void DrawProgress();
  void ClearProgress();

  std::recursive_mutex fMutex;
  std::ostream& fLog;
  const bool fShowProgress;
  bool fProgressShown = false;
  int fPosition = 0;
  int fErrors = 0;
};

}  // namespace vesk::cli
