#pragma once
// What `pack` puts into an archive: every regular file below the folder, with the name it is
// stored under, leaving out the archive being written.
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::cli {

struct TPackFile {
  std::string Path;  // as listed below the root
  std::string Name;  // stored name, "\"-separated
  std::uintmax_t Size = 0;
};

struct TPackInput {
  std::string Root;              // the folder, as the listed paths start
  std::vector<TPackFile> Files;  // by path
};

// Throws when the folder is not one or holds nothing to pack. The archive and its temporary
// file are left out when they lie below the folder (or are linked from it), with one line on
// stderr for each, so that packing again never packs the previous archive.
TPackInput ListPackInput(const std::string& folder, const std::string& archive);

// The files named in `list` (a file, or "-" for standard input), read by ParseFileList. The
// result is what ListPackInput gives for a folder holding just those files. A line the list
// refuses, or a listed file that is missing, not a file, or outside the folder throws, naming
// its line, before anything is written.
TPackInput ListPackInputFrom(const std::string& folder, const std::string& list,
                             const std::string& archive);

}  // namespace vesk::cli
