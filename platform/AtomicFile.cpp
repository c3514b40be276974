#include "platform/AtomicFile.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/File.h"
#include "platform/FileOperations.h"
#include "platform/PartialFile.h"
#include "platform/Paths.h"
#include "platform/UnfinishedFiles.h"

namespace fs = std::filesystem;

namespace vesk::platform {

namespace {

// A copy goes in steps this long: the kernel copies each at full speed, and an interruption stops
// the copy between two.
constexpr std::uint64_t kCopyStep = 16u << 20;

[[noreturn]] void ThrowCannotReplace(const fs::path& path, const std::string& reason) {
  throw EFileError(FileErrorText("Cannot replace file", FromFsPath(path), reason));
}

// The file a link leads to (through any chain of links), so that the link stays a link and the
// file behind it (a mod manager's profile, say) gets the new contents. A dangling link leads to
// the file it names, which the write creates.
fs::path FileBehindLinks(const fs::path& path) {
  constexpr int kMaxLinks = 40;  // the kernel's own limit
  fs::path file = path;
  for (int links = 0; links < kMaxLinks; ++links) {
    std::error_code error;
    if (!fs::is_symlink(file, error)) return file;
    const fs::path target = fs::read_symlink(file, error);
    if (error) ThrowCannotReplace(path, error.message());
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  ThrowCannotReplace(path,
                     std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
}

}  // namespace

void WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const fs::path file = FileBehindLinks(path);
  // A rename would replace a read-only file all the same; writing in place would be refused.
  if (IsReadOnlyFile(file)) ThrowCannotReplace(file, "The file is read-only.");
  const std::optional<fs::perms> permissions = FilePermissions(file);
  TPartialFile replacement(file);
  if (!replacement.File().Write(bytes.data(), bytes.size())) replacement.ThrowWriteError();
  // The replacement takes over the permissions of the file it replaces.
  replacement.Complete(permissions);
}

std::error_code CopyFileAtomically(const fs::path& source, const fs::path& target) {
  try {
    const TFileHandle from(source, TFileMode::fmOpenReadShared);
    TPartialFile copy(target);
    const auto size = static_cast<std::uint64_t>(from.Size());
    for (std::uint64_t done = 0; done < size; done += kCopyStep) {
      // The copy is removed with the other unfinished files; it is not worth finishing.
      if (InterruptRequested()) return std::make_error_code(std::errc::operation_canceled);
      if (!copy.File().CopyFrom(from, static_cast<std::int64_t>(done),
                                std::min(kCopyStep, size - done)))
        copy.ThrowWriteError();
    }
    copy.Complete();
    return {};
  } catch (const EFileError& e) {
    // A source that ends early is the one failure without a system error.
    return e.Code() ? e.Code() : std::make_error_code(std::errc::io_error);
  }
}

}  // namespace vesk::platform
