/*
 * Identifies a file by its device and inode numbers, so different paths to one file, through hard
 * or symbolic links, give equal identities.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/FileIdentity.h"

namespace vesk::platform {

std::optional<TFileIdentity> FileIdentityOf(const std::filesystem::path& path,
                                            std::error_code& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error.assign(errno, std::generic_category());
    return std::nullopt;
  }
  // Clears an error the caller's variable may still hold from an earlier call.
  error.clear();
  return TFileIdentity{static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace vesk::platform
