#include "platform/PartialFolder.h"

#include "platform/File.h"
#include "platform/FileOperations.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/TemporaryFile.h"
#include "platform/UnfinishedFiles.h"

namespace vesk::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowFailure(const char* action, const fs::path& folder,
                               const std::error_code& error) {
  throw EFileError(FileErrorText(action, FromFsPath(folder), error.message()));
}

}  // namespace

TPartialFolder::TPartialFolder(fs::path target) : fTarget(std::move(target)) {
  CreateFolders(fTarget.parent_path());
  // Made afresh, never taken over: a folder already there under the name is someone else's.
  for (bool created = false; !created;) {
    fFolder = TemporaryBeside(fTarget);
    std::error_code error;
    AsOneStep([&] {
      created = CreateFolder(fFolder, error);
      if (created) AddUnfinishedFolder(fFolder);
    });
    if (error) ThrowFailure("Cannot create folder", fTarget, error);
  }
}

TPartialFolder::~TPartialFolder() {
  if (!fCompleted) RemoveUnfinished(fFolder);
}

void TPartialFolder::Complete() {
  const fs::path aside = TemporaryBeside(fTarget);
  bool movedAside = false;
  // One step for an interruption: it finds the old folder in place, or the new one in place with
  // the old one beside it to remove, never no folder at all; after it, nothing is put in place.
  const bool stepped = CompleteAsOneStep([&] {
    std::error_code error;
    if (PathKind(fTarget) != TPathKind::pkNone || IsLink(fTarget)) {
      MoveFolder(fTarget, aside, error);
      if (error) ThrowFailure("Cannot replace folder", fTarget, error);
      AddUnfinishedFolder(aside);
      movedAside = true;
    }
    MoveFolder(fFolder, fTarget, error);
    if (error) {
      std::error_code ignored;
      if (movedAside) MoveFolder(aside, fTarget, ignored);
      ForgetUnfinished(aside);
      ThrowFailure("Cannot replace folder", fTarget, error);
    }
    ForgetUnfinished(fFolder);
    fCompleted = true;
  });
  if (!stepped)
    ThrowFailure("Cannot replace folder", fTarget,
                 std::make_error_code(std::errc::operation_canceled));
  if (!movedAside) return;
  std::error_code error;
  DeleteFolderTree(aside, error);
  ForgetUnfinished(aside);
  // The new folder is in place; what is left of the old one is named for the user to remove.
  if (error) ThrowFailure("Cannot clear folder", aside, error);
}

}  // namespace vesk::platform
