/*
 * Writes beside the target and swaps the result in as the last step. The completed flag is set
 * only after the move, so a failure anywhere in Complete() leaves the destructor to remove the
 * temporary file.
 */
#include "platform/PartialFile.h"

#include "platform/FileOperations.h"
#include "platform/Paths.h"
#include "platform/TemporaryFile.h"
#include "platform/UnfinishedFiles.h"

namespace vesk::platform {

namespace fs = std::filesystem;

TPartialFile::TPartialFile(fs::path target) : fTarget(std::move(target)) {
  fTemporary = CreateTemporaryBeside(
      fTarget, [&](const fs::path& path) { fFile.emplace(path, TFileMode::fmCreateNew); });
}

TPartialFile::~TPartialFile() {
  if (fCompleted) return;
  // Closed before the removal, because Windows may refuse to delete an open file.
  fFile.reset();
  RemoveUnfinished(fTemporary);
}

void TPartialFile::Complete(std::optional<fs::perms> permissions) {
  // Closing can report a late write error, which must surface before the target is replaced.
  if (!fFile->Close()) ThrowWriteError();
  std::error_code error;
  if (permissions) SetFilePermissions(fTemporary, *permissions, error);
  if (!error) error = MoveFinishedFileOver(fTemporary, fTarget);
  if (error)
    throw EFileError(FileErrorText("Cannot replace file", FromFsPath(fTarget), error.message()),
                     error);
  fCompleted = true;
}

void TPartialFile::ThrowWriteError() const {
  throw EFileError(FileErrorText("Cannot write file", FromFsPath(fTarget), fFile->ErrorText()),
                   fFile->Error());
}

}  // namespace vesk::platform
