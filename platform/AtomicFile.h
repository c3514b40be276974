#pragma once
// Replaces a user's file so that a reader sees either the old contents or the new ones, never a
// half-written file: the bytes go to a temporary file in the same folder, which is then renamed
// over the target. A link is kept: the file it leads to is replaced, beside itself. The new file
// keeps the permissions of the one it replaces, and a read-only file is not replaced at all.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace vesk::platform {

// Throws EFileError naming the file ("... The file is read-only." for one); the temporary file is
// removed again on failure.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Copies `source` over `target` through a temporary file beside the target, so a copy cut short
// (a full disk, a crash, Ctrl-C) never leaves a truncated file under the target's name. Returns
// the system's reason on failure; the temporary file is gone either way. A link at `target` is
// replaced by the copy, not followed.
std::error_code CopyFileAtomically(const std::filesystem::path& source,
                                   const std::filesystem::path& target);

}  // namespace vesk::platform
