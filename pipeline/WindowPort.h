#pragma once
// The only way a worker reaches the window. The Qt window implements it with blocking queued
// calls, the command line with a console, tests with a recording fake.
#include <functional>
#include <string>
#include <vector>

namespace vesk::pipeline {

class IVeskWindowPort {
 public:
  virtual ~IVeskWindowPort() = default;

  // Runs effect on the window's thread and returns once it has run; runs it at once when called
  // on the window's thread. Effects therefore happen in call order.
  virtual void RunOnUiThread(const std::function<void()>& effect) = 0;

  // The operations below are called only on the window's thread, from inside RunOnUiThread.

  // A finished log line (stamp and prefix already in front) with the routing flags of the log.
  virtual void AddMessage(const std::string& message, bool onStatus, bool onlyStatus) = 0;
  // Position of the progress bar, 0 to 100.
  virtual void SetProgress(int position) = 0;
  // The busy switch: show = idle. Enables or disables the controls that start work, shows or
  // hides the Settings-page notice and, when fileList is set, empties and hides the file list box
  // (busy) or shows it again (idle).
  virtual void SetBusy(bool show, bool fileList) = 0;
  // "Create Archive" on or off (switched off after a scan that found nothing to pack).
  virtual void SetRunEnabled(bool enabled) = 0;
  // New last lines of the file list box, in order. Workers may hand over several at once.
  virtual void AppendFileList(const std::vector<std::string>& lines) = 0;
};

}  // namespace vesk::pipeline
