#pragma once
// Single files by path: what a path leads to, their size and permissions, removing them, moving
// and copying one over another. On Windows every call takes the long-path form, so paths past 260 characters work
// whatever the system's setting; the standard library's calls there stop at 260.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace vesk::platform {

enum class TPathKind { pkNone, pkFile, pkFolder, pkOther };
// What the path leads to (links followed): nothing, a regular file, a folder, something else.
TPathKind PathKind(const std::filesystem::path& path);

// The size of the file a path leads to (links followed); sets error for a folder or no file.
std::uintmax_t FileSize(const std::filesystem::path& file, std::error_code& error);
// The permissions of the regular file a path leads to; nothing for anything else. On Windows
// only the read-only attribute counts.
std::optional<std::filesystem::perms> FilePermissions(const std::filesystem::path& file);
void SetFilePermissions(const std::filesystem::path& file, std::filesystem::perms permissions,
                        std::error_code& error);

// The path with every link resolved, absolute and without "." or ".."; the same spelling for
// every path to one file, so paths can be compared.
std::filesystem::path CanonicalPath(const std::filesystem::path& path, std::error_code& error);

// Removes a file or a link (never what it leads to). False, without an error, when there was none.
bool RemoveFile(const std::filesystem::path& file, std::error_code& error);
// Renames `from` to `to` in one step, replacing a file there.
void MoveFileOver(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& error);
// Copies the contents of `from` to `to`, replacing a file there.
void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& error);

}  // namespace vesk::platform
