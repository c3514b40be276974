#pragma once
// Which file or folder a path leads to, as the file system itself tells them apart: two paths
// (through links, junctions, "..", other spellings) lead to the same one exactly when their
// identities are equal.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace vesk::platform {

struct TFileIdentity {
  std::uint64_t Device;  // the device (POSIX) or the volume's serial number (Windows)
  std::uint64_t Index;   // the inode (POSIX) or the file index (Windows)
  bool operator==(const TFileIdentity&) const = default;
};

// The identity of what path leads to, links followed; nothing, with the system's reason in error,
// when it cannot be reached.
std::optional<TFileIdentity> FileIdentityOf(const std::filesystem::path& path,
                                            std::error_code& error);

}  // namespace vesk::platform
