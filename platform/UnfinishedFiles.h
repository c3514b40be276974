#pragma once
// Files being written under a temporary name (an archive before it is saved, a file being
// extracted, a replacement of a user's file): an interrupted program removes them before it
// ends, so nothing half-written is left behind.
#include <filesystem>
#include <functional>

namespace vesk::platform {

// Runs `create`, which creates the file at `path`, and remembers the path as unfinished. The
// two happen as one step for RemoveUnfinishedFilesForGood: a file is never created after it.
void CreateUnfinished(const std::filesystem::path& path, const std::function<void()>& create);
// The file at `path` was completed under its own name, or removed.
void ForgetUnfinished(const std::filesystem::path& path);
// Removes the unfinished file at `path` (it is not wanted after all) and forgets it.
void RemoveUnfinished(const std::filesystem::path& path);
// Removes every unfinished file; from then on CreateUnfinished blocks for good. For a process
// that is about to end.
void RemoveUnfinishedFilesForGood();

}  // namespace vesk::platform
