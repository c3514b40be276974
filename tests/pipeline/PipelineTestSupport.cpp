#include "tests/pipeline/PipelineTestSupport.h"

namespace vesk::test {

void TRecordingPort::RunOnUiThread(const std::function<void()>& effect) {
  std::lock_guard guard(fMutex);
  ++fHandOvers;
  effect();
}

void TRecordingPort::AddMessage(const std::string& message, bool onStatus, bool onlyStatus) {
  std::lock_guard guard(fMutex);
  fMessages.push_back({message, onStatus, onlyStatus});
  fEffects.push_back("message " + message + (onStatus ? " [status]" : "") +
                     (onlyStatus ? " [only]" : ""));
}

void TRecordingPort::SetProgress(int position) {
  std::lock_guard guard(fMutex);
  fProgress.push_back(position);
  fEffects.push_back("progress " + std::to_string(position));
}

void TRecordingPort::SetBusy(bool show, bool fileList) {
  std::lock_guard guard(fMutex);
  fEffects.push_back("busy " + std::to_string(show) + " " + std::to_string(fileList));
}

void TRecordingPort::SetRunEnabled(bool enabled) {
  std::lock_guard guard(fMutex);
  fEffects.push_back("run " + std::to_string(enabled));
}

void TRecordingPort::AppendFileList(const std::vector<std::string>& lines) {
  std::lock_guard guard(fMutex);
  fFileList.insert(fFileList.end(), lines.begin(), lines.end());
  fEffects.push_back("files " + std::to_string(lines.size()));
}

std::vector<std::string> TRecordingPort::Effects() const {
  std::lock_guard guard(fMutex);
  return fEffects;
}

std::vector<TRecordedMessage> TRecordingPort::Messages() const {
  std::lock_guard guard(fMutex);
  return fMessages;
}

std::vector<std::string> TRecordingPort::LogLines() const {
  std::vector<std::string> lines;
  for (const TRecordedMessage& message : Messages())
    if (!(message.OnStatus && message.OnlyStatus)) lines.push_back(Unstamped(message.Line));
  return lines;
}

std::vector<std::string> TRecordingPort::FileListLines() const {
  std::lock_guard guard(fMutex);
  return fFileList;
}

std::vector<int> TRecordingPort::Progress() const {
  std::lock_guard guard(fMutex);
  return fProgress;
}

std::string Unstamped(const std::string& line) {
  const std::size_t end = line.find("] ");
  return line.starts_with('[') && end != std::string::npos ? line.substr(end + 2) : line;
}

}  // namespace vesk::test
