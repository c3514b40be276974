#pragma once
// The entries of one folder, with the kind the listing gives for each. On Windows this reads
// folders whose path passes 260 characters, which the C runtime's directory functions (and so
// std::filesystem's iterators under MinGW) cannot open.
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vesk::platform {

struct TFolderEntry {
  std::filesystem::path Path;  // the folder's path joined with the entry's name
  bool IsLink = false;         // a symbolic link (on Windows also a junction)
  // The kind of the entry, of a link's target for a link; a dangling link is neither.
  bool IsFile = false;
  bool IsFolder = false;
  std::uintmax_t Size = 0;  // of a file
};

// Without "." and ".."; in no particular order. Sets error when the folder cannot be read.
std::vector<TFolderEntry> ReadFolder(const std::filesystem::path& folder, std::error_code& error);

}  // namespace vesk::platform
