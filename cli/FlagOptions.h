#pragma once
// --archive-flags HEX and --file-flags HEX of `pack` and `pack-game`: the window's "Override
// Archive Flags" and "Override File Flags", for the Skyrim-family kinds.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/BSArchive.h"

namespace vesk::cli {

struct TFlagOverrides {
  // Hexadecimal text as given, empty when the option was not.
  std::string ArchiveFlags;
  std::string FileFlags;

  bool Given() const { return !ArchiveFlags.empty() || !FileFlags.empty(); }
  // 0 when not given: the archive keeps the flags it computed, as with the window's empty box.
  std::uint32_t ArchiveFlagsValue() const;
  std::uint32_t FileFlagsValue() const;
};

// Adds both options; text that is not hexadecimal is refused while the command line is parsed.
void AddFlagOptions(CLI::App& command, TFlagOverrides& overrides);

// Throws when an override is given for a kind that takes none; `packed` names what the command
// would pack ("fo4", "FO4").
void CheckFlagOverrides(const TFlagOverrides& overrides, TBSArchiveType type,
                        std::string_view packed);

}  // namespace vesk::cli
