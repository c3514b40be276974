#pragma once
// Every file below a folder, as the file list builder scans it.
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk::pipeline {

class EFolderListingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The full path of every file below folder (which ends in a separator): folder followed by the
// path below it. Depth first, each folder's entries in the order the file system lists them, a
// subfolder's files where the subfolder stands. A link to a file is listed as a file; a link (or
// junction) to a folder is followed unless it leads back into a folder being listed, so cycles
// end. Throws EFolderListingError naming the folder that could not be read.
std::vector<std::string> ListFilesBelow(const std::string& folder);

}  // namespace vesk::pipeline
