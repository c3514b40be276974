#pragma once
// The most bytes an archive of a kind can take for itself, for a folder and for a file, tables
// and the codec's worst-case growth included, before anything is packed. Summed over what goes
// into one archive, they bound its size on disk whatever the compression achieves.
#include <cstdint>
#include <string_view>

#include "archive/ArchiveType.h"

namespace vesk {

class TStoredSizeBound {
 public:
  // compress: the archive will be written with compression on.
  TStoredSizeBound(TBSArchiveType aType, bool aCompress) : fType(aType), fCompress(aCompress) {}

  // The header, once per archive.
  std::uint64_t Archive() const;
  // A folder's own records, once in every archive that holds a file of it; aFolder is the
  // stored name's part before its last "\".
  std::uint64_t Folder(std::string_view aFolder) const;
  // A file of aSize bytes under its stored name (with "\" separators): its records, names and
  // data.
  std::uint64_t File(std::string_view aFileName, std::uint64_t aSize) const;

 private:
  std::uint64_t Data(std::uint64_t aSize) const;

  TBSArchiveType fType;
  bool fCompress;
};

}  // namespace vesk
