/*
 * Carries out the file operations with std::filesystem, in the overloads that report failure
 * through an error code instead of a filesystem exception.
 */
#include "platform/FileOperations.h"

namespace fs = std::filesystem;

namespace vesk::platform {

TPathKind PathKind(const fs::path& path) {
  // The error is dropped because the type tells enough: a failed query gives none or not_found,
  // and so does a symbolic link whose target is missing, as links are followed.
  std::error_code error;
  switch (fs::status(path, error).type()) {
    case fs::file_type::none:
    case fs::file_type::not_found:
      return TPathKind::pkNone;
    case fs::file_type::regular:
      return TPathKind::pkFile;
    case fs::file_type::directory:
      return TPathKind::pkFolder;
    default:
      return TPathKind::pkOther;
  }
}

std::uintmax_t FileSize(const fs::path& file, std::error_code& error) {
  return fs::file_size(file, error);
}

std::optional<fs::perms> FilePermissions(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (error || !fs::is_regular_file(status)) return std::nullopt;
  return status.permissions();
}

void SetFilePermissions(const fs::path& file, fs::perms permissions, std::error_code& error) {
  fs::permissions(file, permissions, error);
}

fs::path CanonicalPath(const fs::path& path, std::error_code& error) {
  return fs::canonical(path, error);
}

bool RemoveFile(const fs::path& file, std::error_code& error) {
  // A file that is already gone gives false with no error, so callers must look at the error to
  // detect a failure.
  return fs::remove(file, error);
}

void MoveFileOver(const fs::path& from, const fs::path& to, std::error_code& error) {
  // On POSIX, rename replaces an existing target in one step, but it fails when the two paths are
  // on different file systems.
  fs::rename(from, to, error);
}

void CopyFileOver(const fs::path& from, const fs::path& to, std::error_code& error) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
}

}  // namespace vesk::platform
