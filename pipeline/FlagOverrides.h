#pragma once
// The window's "Override Archive Flags" and "Override File Flags": hexadecimal text, taken by
// the Skyrim-family kinds only, replacing the flags the archive computed from its files.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "archive/BSArchive.h"

namespace vesk::pipeline {

class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One or more hexadecimal digits, optionally after "0x" (either case), fitting in 32 bits; the
// pattern read as a signed number. Anything else throws EConvertError
// "'$<text>' is not a valid integer value".
std::int32_t HexToInt(std::string_view text);

// BSA versions 103, 104 and 105.
bool TakesFlagOverrides(TBSArchiveType type);

// Replaces the flags of an archive being created; an override of 0 leaves the computed value.
void ApplyFlagOverrides(TBSArchive& archive, std::uint32_t archiveFlags, std::uint32_t fileFlags);

}  // namespace vesk::pipeline
