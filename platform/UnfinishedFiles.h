#pragma once
// Files and folders being written under a temporary name (an archive before it is saved, a file
// being extracted, a replacement of a user's file, a packing run's new output folder): an
// interrupted program removes them before it ends, so nothing half-written is left behind.
#include <filesystem>
#include <functional>
#include <system_error>

namespace vesk::platform {

// Runs `create`, which creates the file at `path`, and remembers the path as unfinished. The
// two happen as one step for RemoveUnfinishedFilesForGood: a file is never created after it.
void CreateUnfinished(const std::filesystem::path& path, const std::function<void()>& create);
// Runs `step` as one step for RemoveUnfinishedFilesForGood, which removes what is unfinished
// before the step or after it, never in between. The calls here may be made inside it.
void AsOneStep(const std::function<void()>& step);
// Runs `complete`, which puts finished work in its place (and forgets it as unfinished), as one
// step like AsOneStep, unless an interruption was requested: then nothing runs and the result is
// false. What the user stopped is never put in place after all, however far it had come.
bool CompleteAsOneStep(const std::function<void()>& complete);
// Moves a finished unfinished file over its target and forgets it, as one CompleteAsOneStep; an
// interruption requested before gives operation_canceled and leaves both as they were.
std::error_code MoveFinishedFileOver(const std::filesystem::path& unfinished,
                                     const std::filesystem::path& target);
// Remembers a folder the caller has just made (inside AsOneStep) as unfinished: it is removed
// with everything in it.
void AddUnfinishedFolder(const std::filesystem::path& folder);
// The file or folder at `path` was completed under its own name, or removed.
void ForgetUnfinished(const std::filesystem::path& path);
// Removes the unfinished file or folder at `path` (it is not wanted after all) and forgets it.
void RemoveUnfinished(const std::filesystem::path& path);
// Removes every unfinished file, then every unfinished folder; from then on the calls above block
// for good. For a process that is about to end.
void RemoveUnfinishedFilesForGood();

// The user asked the program to stop; RemoveUnfinishedFilesForGood asks it too. Safe in a signal
// handler, so nothing is completed between the signal and the removal. Work that takes long (a
// copy) asks InterruptRequested between its steps and stops.
void RequestInterrupt() noexcept;
bool InterruptRequested() noexcept;

}  // namespace vesk::platform
