#pragma once
// Replaces a user's file so that a reader sees either the old contents or the new ones, never a
// half-written file: the bytes go to a temporary file in the same folder, which is then renamed
// over the target.
#include <cstdint>
#include <filesystem>
#include <span>

namespace vesk::platform {

// A free name for a temporary file in the folder of `path`: its name with a random suffix.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path);

// Throws EFileError naming the file; the temporary file is removed again on failure.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace vesk::platform
