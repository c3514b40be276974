#pragma once
// The one rule every derived game path is built with, plus the checks that go with it. Paths are
// UTF-8 text; the separator is the native one ("\" on Windows, "/" elsewhere).
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk::platform {

class EPathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// True when a path ending in `c` needs no separator before the next part.
bool IsPathSeparator(char c);
// True when the path stands on its own: it wins over anything it is joined to.
bool IsRootedPath(std::string_view path);
// The first character a path may not hold, if any.
std::optional<char> FindInvalidPathChar(std::string_view path);

// Throws EPathError naming the path and the offending character.
void CheckPathChars(std::string_view path);

// join(a, b): an empty part yields the other, a rooted b wins, otherwise exactly one separator
// between the parts. Throws EPathError when a part holds a character not allowed in paths.
std::string JoinPath(std::string_view a, std::string_view b);

// The path as the file system spells it, for names that come from Windows (registry values, the
// games' own folder and file names), which Windows and Wine resolve without regard to case. On a
// case-sensitive file system each component of an absolute path that does not exist as given is
// replaced by an entry of its folder that equals it ignoring ASCII case (the exact name always
// wins); the first component found in neither spelling ends the matching. Relative paths, and every
// path on Windows, come back unchanged.
std::string MatchPathCase(std::string_view path);

// A regular file exists there (symbolic links followed).
bool FileExists(std::string_view path);
// A folder exists there (symbolic links followed).
bool FolderExists(const std::filesystem::path& path);

// A symbolic link (or on Windows a junction) at that path; the path itself, not followed.
bool IsLink(const std::filesystem::path& path);

// A file there whose contents this user may not change: nobody may write it (the read-only
// attribute on Windows), or on POSIX this user may not. Players make files read-only on purpose,
// so a file nobody may write counts as read-only for the superuser too. Links are followed.
bool IsReadOnlyFile(const std::filesystem::path& path);

std::filesystem::path ToFsPath(std::string_view utf8);
std::string FromFsPath(const std::filesystem::path& path);

}  // namespace vesk::platform
