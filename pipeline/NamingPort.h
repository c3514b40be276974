#pragma once
// A window port that passes everything on and names one folder by another in every log line:
// the packing run writes into a folder of its own until its output is complete, and users know
// only the output folder.
#include <mutex>
#include <string>

#include "pipeline/WindowPort.h"

namespace vesk::pipeline {

class TNamingPort final : public IVeskWindowPort {
 public:
  explicit TNamingPort(IVeskWindowPort& port) : fPort(port) {}
  // From now on every `written` in a message becomes `shown`.
  void Name(std::string written, std::string shown);

  void RunOnUiThread(const std::function<void()>& effect) override;
  void AddMessage(const std::string& message, bool onStatus, bool onlyStatus) override;
  void SetProgress(int position) override;
  void SetBusy(bool show, bool fileList) override;
  void SetRunEnabled(bool enabled) override;
  void AppendFileList(const std::vector<std::string>& lines) override;

 private:
  IVeskWindowPort& fPort;
  std::mutex fMutex;  // messages go out on the window's thread
  std::string fWritten;
  std::string fShown;
};

}  // namespace vesk::pipeline
