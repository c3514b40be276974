/*
 * Settles the documents and local application data folders once, in the constructor, from an
 * environment record and the disk. A user folder inside the Wine prefix gives the first guess, or
 * the XDG locations when there is none; then each text value in user.reg that maps to a usable
 * absolute path replaces its own guess. An empty string stands for a folder that could not be
 * determined. SystemKnownFolders shares one instance across the process.
 */
#include "platform/posix/PosixKnownFolders.h"

#include <fstream>
#include <optional>
#include <vector>

#include "platform/Paths.h"
#include "platform/posix/WineRegistry.h"

namespace fs = std::filesystem;

namespace vesk::platform {
namespace {

// The prefix's user folder: $USER's when it exists, otherwise the only one besides Public (Proton
// prefixes, for one, have a single "steamuser").
std::optional<fs::path> WineUserFolder(const TPosixEnvironment& environment) {
  const fs::path prefix = environment.WinePrefixPath();
  if (prefix.empty()) return std::nullopt;
  const fs::path users = prefix / "drive_c" / "users";
  if (!environment.User.empty() && FolderExists(users / ToFsPath(environment.User)))
    return users / ToFsPath(environment.User);

  std::vector<fs::path> candidates;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(users, error))
    if (entry.is_directory(error) && entry.path().filename() != "Public")
      candidates.push_back(entry.path());
  // Only a lone candidate is accepted: Public and steamuser yield steamuser, while two ordinary
  // users are ambiguous and yield nothing, as does a missing users folder.
  if (candidates.size() != 1) return std::nullopt;
  return candidates.front();
}

// A relative path counts as unset, as the XDG rules ask, since its meaning would change with the
// current folder.
std::string Absolute(const std::string& path) {
  return IsRootedPath(path) ? path : std::string();
}

std::string UnderHome(const TPosixEnvironment& environment, std::string_view relative) {
  return environment.Home.empty() ? std::string() : JoinPath(environment.Home, relative);
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: "$HOME/..." or an absolute path, quoted.
std::optional<std::string> XdgUserDirsDocuments(const TPosixEnvironment& environment) {
  std::string config = Absolute(environment.XdgConfigHome);
  if (config.empty()) config = UnderHome(environment, ".config");
  if (config.empty()) return std::nullopt;

  std::ifstream in(ToFsPath(JoinPath(config, "user-dirs.dirs")));
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  // A missing file simply gives no lines. A matching line whose value is not absolute is passed
  // over, and a later one may still answer.
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(kKey)) continue;
    std::string value = line.substr(kKey.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // With Home as /home/me, "$HOME/Docs" becomes /home/me/Docs; 5 is the length of "$HOME".
    if (value.starts_with("$HOME")) value = environment.Home + value.substr(5);
    if (IsRootedPath(value)) return value;
  }
  return std::nullopt;
}

std::string XdgDocuments(const TPosixEnvironment& environment) {
  return XdgUserDirsDocuments(environment).value_or(UnderHome(environment, "Documents"));
}

std::string XdgDataHome(const TPosixEnvironment& environment) {
  const std::string data = Absolute(environment.XdgDataHome);
  return data.empty() ? UnderHome(environment, ".local/share") : data;
}

// What Windows programs inside the prefix are told, as user.reg records it; the user's name there
// need not be the Linux one (Proton's is "steamuser").
void TakeShellFolder(const TWineRegistry& userHive, std::string_view valueName,
                     std::string& folder) {
  constexpr std::string_view kShellFolders =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const TRegistryValue value = userHive.ReadText(kShellFolders, valueName);
  // Returning early leaves the caller's folder as it was, so a missing or non-text value does not
  // erase the earlier guess.
  if (value.Status != TRegistryStatus::rsText) return;
  const std::string path = userHive.ToNativePath(value.Text);
  if (IsRootedPath(path) && !FindInvalidPathChar(path)) folder = path;
}

}  // namespace

TPosixKnownFolders::TPosixKnownFolders(const TPosixEnvironment& environment) {
  if (const auto user = WineUserFolder(environment)) {
    fDocuments = FromFsPath(*user / "Documents");
    fLocalAppData = FromFsPath(*user / "AppData" / "Local");
  } else {
    fDocuments = XdgDocuments(environment);
    fLocalAppData = XdgDataHome(environment);
  }
  const TWineRegistry userHive(environment.WinePrefixPath(), "user.reg");
  TakeShellFolder(userHive, "Personal", fDocuments);
  TakeShellFolder(userHive, "Local AppData", fLocalAppData);
}

const IKnownFolders& SystemKnownFolders() {
  // Built on the first call; later changes to the environment or to user.reg go unseen.
  static const TPosixKnownFolders folders(TPosixEnvironment::FromProcess());
  return folders;
}

}  // namespace vesk::platform
