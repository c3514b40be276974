/*
 * Gives the folder calls their throwing forms: each runs the overload that reports through an
 * error code, then turns a code that is set into an EFileError.
 */
#include "platform/Folders.h"

#include "platform/File.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace vesk::platform {
namespace {

void ThrowIfFailed(const std::error_code& error, const char* what, const fs::path& folder) {
  // The reason travels as text only; the exception's Code() stays empty.
  if (error) throw EFileError(FileErrorText(what, FromFsPath(folder), error.message()));
}

}  // namespace

void CreateFolders(const fs::path& folder) {
  std::error_code error;
  CreateFolders(folder, error);
  ThrowIfFailed(error, "Cannot create folder", folder);
}

void DeleteFolderTree(const fs::path& folder) {
  std::error_code error;
  DeleteFolderTree(folder, error);
  ThrowIfFailed(error, "Cannot clear folder", folder);
}

}  // namespace vesk::platform
