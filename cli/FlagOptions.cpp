/*
 * Handles the two flag overrides from option text to number. The text is validated during parsing,
 * and CheckFlagOverrides then refuses overrides for archive kinds that take none. The values are
 * converted from the kept text when asked for.
 */
#include "cli/FlagOptions.h"

#include <stdexcept>

#include "pipeline/FlagOverrides.h"

namespace vesk::cli {
namespace {

// An option that was not given yields 0, the same as an explicit 0.
std::uint32_t HexValue(const std::string& text) {
  return text.empty() ? 0 : static_cast<std::uint32_t>(pipeline::HexToInt(text));
}

const CLI::Validator kHexadecimal(
    [](const std::string& text) -> std::string {
      // The number is dropped, as only the conversion error matters here. An empty result tells
      // CLI11 that the text is accepted.
      try {
        pipeline::HexToInt(text);
        return {};
      } catch (const pipeline::EConvertError&) {
        return "not a hexadecimal number of at most 8 digits: \"" + text + "\"";
      }
    },
    "");

}  // namespace

std::uint32_t TFlagOverrides::ArchiveFlagsValue() const {
  return HexValue(ArchiveFlags);
}

std::uint32_t TFlagOverrides::FileFlagsValue() const {
  return HexValue(FileFlags);
}

void AddFlagOptions(CLI::App& command, TFlagOverrides& overrides) {
  const std::string applies =
      " (hexadecimal, 0x optional; Skyrim-family kinds only; 0 keeps the computed value)";
  command.add_option("--archive-flags", overrides.ArchiveFlags, "Archive flags to write" + applies)
      ->type_name("HEX")
      ->check(kHexadecimal);
  command.add_option("--file-flags", overrides.FileFlags, "File flags to write" + applies)
      ->type_name("HEX")
      ->check(kHexadecimal);
}

void CheckFlagOverrides(const TFlagOverrides& overrides, TBSArchiveType type,
                        std::string_view packed) {
  if (!overrides.Given() || pipeline::TakesFlagOverrides(type)) return;
  // At least one override is set at this point. If both are, the message names --archive-flags.
  const char* option = overrides.ArchiveFlags.empty() ? "--file-flags" : "--archive-flags";
  throw std::invalid_argument(std::string(option) +
                              " applies to the Skyrim-family BSA kinds only (oblivion, fo3, sse; "
                              "the games TES5, SSE, SSEVR), not to " +
                              std::string(packed));
}

}  // namespace vesk::cli
