#pragma once
// The games' name hashes and the rules that split a relative path. Every function takes the
// name's bytes in the archive code page (ASCII in practice) and is pure.
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk {

// Lowers 'A'-'Z' only, as the games do; every other byte is kept.
std::string LowerAscii(std::string_view text);

std::uint64_t HashTES3(std::string_view aPath);
std::uint64_t HashTES4(std::string_view aName, std::string_view aExtension);
std::uint32_t HashFO4(std::string_view aText);
// Takes the UTF-8 text, not code-page bytes: the low byte of each of the first four UTF-16 code
// units, lowered.
std::uint32_t ExtensionCode(std::string_view aExtension);

struct TSplitPath {
  std::size_t Position = 0;  // 1-based position of the separator or dot, 0 when there is none
  std::string_view First;    // folder part / base name
  std::string_view Second;   // name part / extension with its dot
};

// Splits at the last backslash, or at the last '/' when there is no backslash.
TSplitPath SplitFolder(std::string_view aPath);
// Splits at the last dot; the extension keeps its dot.
TSplitPath SplitExtension(std::string_view aName);

}  // namespace vesk
