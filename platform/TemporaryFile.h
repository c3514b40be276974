#pragma once
// Files written under a temporary name beside their target before they take its place (an
// archive being built, a file being extracted, a replacement of a user's file). Each write gets a
// name of its own, short whatever the target's length, and its file is created new: nothing that
// is at the name already, a link least of all, is ever opened. So two writers of one target never
// share a file, no link redirects the bytes, and a target whose name is as long as the system
// allows still has room for its temporary file.
#include <filesystem>
#include <functional>

namespace vesk::platform {

// Calls `create` with a fresh temporary path beside `target`; `create` makes the file there with
// TFileMode::fmCreateNew and keeps it open. A name that is taken is passed over for another. The
// file is registered as unfinished in the same step (see UnfinishedFiles.h), so an interrupted
// program removes it. Returns the path. Errors name the target: users know only that.
std::filesystem::path CreateTemporaryBeside(
    const std::filesystem::path& target,
    const std::function<void(const std::filesystem::path&)>& create);

// A fresh name for a temporary file or folder beside `target`, not yet taken when it was made;
// whoever creates something under it must create it new.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

// The name (the last component of `file`) is one CreateTemporaryBeside gives to files of
// `target`: a file a writer of the target left behind.
bool IsTemporaryNameFor(const std::filesystem::path& file, const std::filesystem::path& target);

}  // namespace vesk::platform
