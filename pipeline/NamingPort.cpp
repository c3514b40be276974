/*
 * Forwards each call to the wrapped port, rewriting only message text. Name and AddMessage share
 * the two names under fMutex.
 */
#include "pipeline/NamingPort.h"

namespace vesk::pipeline {

void TNamingPort::Name(std::string written, std::string shown) {
  std::lock_guard guard(fMutex);
  fWritten = std::move(written);
  fShown = std::move(shown);
}

void TNamingPort::RunOnUiThread(const std::function<void()>& effect) { fPort.RunOnUiThread(effect); }

void TNamingPort::AddMessage(const std::string& message, bool onStatus, bool onlyStatus) {
  std::string shown = message;
  std::unique_lock guard(fMutex);
  // The search resumes behind the inserted text, so a shown name that contains the written one is
  // not replaced again without end.
  for (std::size_t at = shown.find(fWritten); !fWritten.empty() && at != std::string::npos;
       at = shown.find(fWritten, at + fShown.size()))
    shown.replace(at, fWritten.size(), fShown);
  // Released first, so the wrapped port does not run under the lock.
  guard.unlock();
  fPort.AddMessage(shown, onStatus, onlyStatus);
}

void TNamingPort::SetProgress(int position) { fPort.SetProgress(position); }

void TNamingPort::SetBusy(bool show, bool fileList) { fPort.SetBusy(show, fileList); }

void TNamingPort::SetRunEnabled(bool enabled) { fPort.SetRunEnabled(enabled); }

void TNamingPort::AppendFileList(const std::vector<std::string>& lines) {
  fPort.AppendFileList(lines);
}

}  // namespace vesk::pipeline
