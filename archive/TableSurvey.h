#pragma once
// What verification learns from a loaded archive's tables alone, before any data is decoded:
// faults of a file's own entries, such as a hash that is not its name's or a table out of the
// hash order the game searches in, and data that lies where no file's data may.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "archive/ArchiveState.h"
#include "archive/StoredPieces.h"

namespace vesk {

class TTableSurvey {
 public:
  // Notes what is wrong with one file's entries; a file may get several faults. An empty
  // problem notes nothing.
  void Fault(TFileRecord aRecord, std::string_view aProblem);
  // Everything noted for the file, joined; empty when nothing is.
  std::string Faults(TFileRecord aRecord) const;

  // Where each file's data lies; checked once the tables are surveyed.
  TStoredPieces Pieces;

 private:
  // Only files with faults are kept, so a whole archive costs nothing here.
  std::unordered_map<const void*, std::string> fFaults;
};

// "0x" and the value in hexadecimal digits, `digits` of them at least.
std::string HexValue(std::uint64_t aValue, int digits);
// "<what> 0x... does not match the name's 0x..." when the two differ, else empty.
std::string HashMismatch(std::string_view what, std::uint64_t stored, std::uint64_t expected,
                         int digits);
// A table entry whose hash is not above the one before it, where the game searches the table by
// hash: it may miss the entry (or, for equal hashes, find only one of the two).
std::string OutOfHashOrder(std::string_view what, std::uint64_t hash, std::string_view entryBefore);

}  // namespace vesk
