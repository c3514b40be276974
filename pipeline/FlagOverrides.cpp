/*
 * Parses override text into a 32-bit pattern and puts nonzero overrides on an archive. The text is
 * checked in full before its value is built.
 */
#include "pipeline/FlagOverrides.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vesk::pipeline {

std::int32_t HexToInt(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  const std::string converted = "$" + std::string(text);
  const auto isHexDigit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  if (text.empty() || !std::ranges::all_of(text, isHexDigit))
    throw EConvertError("'" + converted + "' is not a valid integer value");
  // Leading zeros do not count towards the eight digits: "0x0000000FF" has two significant ones.
  // For all zeros the search finds nothing and the count is 0.
  const std::size_t firstSignificant = std::min(text.find_first_not_of('0'), text.size());
  if (text.size() - firstSignificant > 8)
    throw EConvertError("'" + converted + "' is not a valid integer value");
  std::uint32_t value = 0;
  // Each digit shifts the value by four bits: "1F" gives 1, then 16 + 15 = 31.
  for (char c : text)
    value = value << 4 | static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  return static_cast<std::int32_t>(value);
}

bool TakesFlagOverrides(TBSArchiveType type) {
  return IsSkyrimFamily(type);
}

void ApplyFlagOverrides(TBSArchive& archive, std::uint32_t archiveFlags, std::uint32_t fileFlags) {
  if (archiveFlags != 0) archive.SetArchiveFlags(archiveFlags);
  if (fileFlags != 0) archive.SetFileFlags(fileFlags);
}

}  // namespace vesk::pipeline
