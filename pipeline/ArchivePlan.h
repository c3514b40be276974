#pragma once
// Which archive each file of a list goes to, so that no archive can pass a size limit: the plan
// sums what the archive kind can take at worst for every file, folder and header.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/StoredSizeBound.h"

namespace vesk::pipeline {

class EArchivePlanError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPlanEntry {
  std::string Name;  // the stored name, "\" between the parts
  std::uint64_t Size;
};

// The archive number (0, 1, ...) of every entry, in list order. Folders fill the archives in the
// order they first appear, each folder whole in one archive; only a folder that alone passes the
// limit is cut, by file, in list order. Linear in the number of entries. Throws
// EArchivePlanError naming a file that alone passes the limit.
std::vector<std::uint32_t> PlanArchives(std::span<const TPlanEntry> entries,
                                        const TStoredSizeBound& bound, std::uint64_t limit);

}  // namespace vesk::pipeline
