/*
 * Measures a saved archive on disk and words a warning when a BSA has come out too large to load,
 * either returned as text or printed to a stream.
 */
#include "pipeline/ArchiveSizeWarning.h"

#include <cstdint>
#include <filesystem>

#include "platform/FileOperations.h"
#include "platform/Paths.h"

namespace vesk::pipeline {

std::optional<std::string> ArchiveSizeWarning(const std::string& archivePath, TBSArchiveType type) {
  constexpr std::uintmax_t kLoadableSize = std::uintmax_t{1} << 31;
  if (type != baTES4 && type != baFO3 && type != baSSE) return std::nullopt;
  const std::filesystem::path path = platform::ToFsPath(archivePath);
  std::error_code error;
  const std::uintmax_t size = platform::FileSize(path, error);
  // Exactly 2 GiB (2147483648 bytes) passes without a warning; one byte more brings it. A failed
  // measurement counts as nothing to report, so the caller sees no error from here.
  if (error || size <= kLoadableSize) return std::nullopt;
  return "Warning: " + platform::FromFsPath(path.filename()) +
         " is larger than 2 GiB; the game may fail to load it.";
}

void PrintArchiveSizeWarning(std::ostream& out, const std::string& archivePath,
                             TBSArchiveType type) {
  if (const auto warning = ArchiveSizeWarning(archivePath, type)) out << *warning << '\n';
}

}  // namespace vesk::pipeline
