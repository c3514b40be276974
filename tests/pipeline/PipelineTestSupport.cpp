/*
 * Stands in for the window and runs the background workers to their end, so that a test can look
 * at the results afterwards. The port's recorders and copying getters share one lock, because
 * workers may call it while the test thread reads. A test installs a game, scans it and then packs
 * it; both runs work on the same window state, and each waits for its workers before it returns.
 */
#include "tests/pipeline/PipelineTestSupport.h"

namespace vesk::test {

// The effect runs on the calling thread, before this returns and with the lock held. It may itself
// call AddMessage or SetProgress, which lock again, so fMutex has to stay recursive or this would
// deadlock. Holding the lock throughout also keeps the entries of one effect together.
void TRecordingPort::RunOnUiThread(const std::function<void()>& effect) {
  std::lock_guard guard(fMutex);
  ++fHandOvers;
  effect();
}

void TRecordingPort::AddMessage(const std::string& message, bool onStatus, bool onlyStatus) {
  std::lock_guard guard(fMutex);
  fMessages.push_back({message, onStatus, onlyStatus});
  // The line goes in as it came, stamp included; "x" with both flags set is recorded as "message x
  // [status] [only]".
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

// Leaves fHandOvers alone, so a count read afterwards still includes the earlier hand-overs.
void TRecordingPort::Clear() {
  std::lock_guard guard(fMutex);
  fEffects.clear();
  fMessages.clear();
  fFileList.clear();
  fProgress.clear();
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
  // Messages() hands out a copy taken under the lock, so the loop itself needs none.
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
  // For "[12:34] Done" the "] " is found at 6 and the text from 8 on, "Done", is returned. A line
  // that does not start with "[" comes back whole, even with a "] " further in.
  return line.starts_with('[') && end != std::string::npos ? line.substr(end + 2) : line;
}

}  // namespace vesk::test

#include "pipeline/Workers.h"

namespace vesk::test {
namespace {

struct TInstall {
  std::string_view ShortName;
  std::string_view RegKey;  // below the publisher keys, or the uninstall keys for Fallout 76
  std::string_view Master;
};

constexpr TInstall kInstalls[] = {
    {"TES5", "Skyrim", "Skyrim.esm"},        {"SSE", "Skyrim Special Edition", "Skyrim.esm"},
    {"SSEVR", "Skyrim VR", "Skyrim.esm"},    {"FO4", "Fallout4", "Fallout4.esm"},
    {"FO4VR", "Fallout4VR", "Fallout4.esm"}, {"FO76", "Fallout 76", "SeventySix.esm"},
};

}  // namespace

void PackingTest::SetUp() {
  GameTest::SetUp();
  fOldWorkingFolder = std::filesystem::current_path();
  std::filesystem::current_path(Dir());
}

void PackingTest::TearDown() {
  // Comes before the base's turn, since some systems refuse to remove a folder that is still a
  // process's working folder.
  std::filesystem::current_path(fOldWorkingFolder);
  GameTest::TearDown();
}

// The short name must match exactly, case included. An unknown name throws, as does a table
// without a valid path for the game. Each call for a known name replaces fGames, so don't keep
// using a reference from an earlier call.
games::TVeskGame& PackingTest::Game(std::string_view shortName) {
  for (const TInstall& install : kInstalls) {
    if (install.ShortName != shortName) continue;
    const std::string root = InstallGame(install.RegKey, install.Master);
    const bool uninstallKey = shortName == "FO76";
    // Has to be set before the game table is built from this environment.
    SetMachineText(std::string(uninstallKey ? kRedirectedUninstallKey : kRedirectedPublisherKey) +
                       std::string(install.RegKey),
                   uninstallKey ? "Path" : "Installed Path", root);
    fGames = games::BuildGameTable(Environment(), fPayloads);
    for (auto& game : fGames)
      if (game->ShortName == shortName && game->isValidPath) return *game;
  }
  throw std::logic_error("Game not installed: " + std::string(shortName));
}

void PackingTest::WriteData(games::TVeskGame& game, std::string_view relative, const Bytes& bytes) {
  WriteFileBytes(std::filesystem::path(game.DataFolderPath) / relative, bytes);
}

void PackingTest::Scan(games::TVeskGame& game, std::vector<std::string> filter) {
  // Pack does not set this pointer, so a scan of the same game has to come first.
  state.thisGame = &game;
  state.isBuildingFileList = true;
  pipeline::StartBuildFileThread(port, state, std::move(filter), clock);
  pipeline::WaitForWorkers(state);
}

void PackingTest::Pack(games::TVeskGame& game, pipeline::TArchiveSettings settings) {
  state.isBuildingArchive = true;
  pipeline::StartArchiveThread(port, state, game, settings, clock);
  pipeline::WaitForWorkers(state);
}

void PackingTest::ScanAndPack(games::TVeskGame& game, pipeline::TArchiveSettings settings) {
  Scan(game);
  port.Clear();
  Pack(game, settings);
}

std::filesystem::path PackingTest::Output(const games::TVeskGame& game) const {
  return Path("VeskOutput") / game.Name;
}

std::set<std::string> PackingTest::OutputNames(const games::TVeskGame& game) const {
  std::set<std::string> names;
  for (const auto& [name, bytes] : FilesBelow(Output(game))) names.insert(name);
  return names;
}

// Throws when the folder does not exist. A link to a file counts as a file, while an empty folder
// leaves no entry.
std::map<std::string, Bytes> FilesBelow(const std::filesystem::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), folder).generic_string()] =
          ReadFileBytes(entry.path());
  return files;
}

}  // namespace vesk::test
