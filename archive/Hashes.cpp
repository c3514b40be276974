/*
 * Computes the name hashes and extension codes that archive tables are searched by, and splits
 * paths into the parts they are computed from. The hash functions lower ASCII letters themselves,
 * so callers may pass any case. Results must match those stored in archives bit for bit, so the
 * unsigned wrap-around and the byte order are part of the format.
 */
#include "archive/Hashes.h"

#include <array>
#include <bit>

namespace vesk {
namespace {

constexpr std::uint8_t Lower(std::uint8_t c) {
  return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
}

std::uint8_t ByteAt(std::string_view text, std::size_t i) {
  // Goes through an unsigned byte, so values from 0x80 up are not sign-extended into the hash.
  return Lower(static_cast<std::uint8_t>(text[i]));
}

// The table of the reflected CRC-32, one entry per byte value, built at compile time.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr auto kCrcTable = MakeCrcTable();

// The first character takes the lowest byte: ".nif" gives 0x66696E2E. Shorter texts leave the
// upper bytes 0.
std::uint32_t PackFirstFour(std::string_view text) {
  std::uint32_t value = 0;
  for (std::size_t j = 0; j < text.size() && j < 4; ++j)
    value |= std::uint32_t{ByteAt(text, j)} << (8 * j);
  return value;
}

// The code point starting at `at`, which moves past it; a byte that starts no valid sequence
// stands for itself.
char32_t DecodeUtf8(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  const std::size_t length = lead < 0x80         ? 1
                             : lead >> 5 == 0x6  ? 2
                             : lead >> 4 == 0xE  ? 3
                             : lead >> 3 == 0x1E ? 4
                                                 : 0;
  if (length <= 1 || at + length > text.size()) return byte(at++);
  // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    // Only the lead byte is used up, so decoding resumes at the very next byte.
    if ((byte(at + k) & 0xC0) != 0x80) return byte(at++);
    c = c << 6 | (byte(at + k) & 0x3F);
  }
  at += length;
  return c;
}

std::uint32_t ExtensionBits(std::string_view ext) {
  const std::uint32_t packed = PackFirstFour(ext);
  if (ext.size() == 3 && packed == PackFirstFour(".kf")) return 0x80;
  // Compares four bytes, so a longer extension with the same start matches too.
  if (packed == PackFirstFour(".nif")) return 0x8000;
  if (packed == PackFirstFour(".dds")) return 0x8080;
  if (packed == PackFirstFour(".wav")) return 0x80000000u;
  return 0;
}

std::uint32_t Checksum(std::string_view text, std::size_t from, std::size_t to, std::uint32_t h) {
  for (std::size_t i = from; i < to; ++i) h = h * 65599u + ByteAt(text, i);
  return h;
}

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Lower(static_cast<std::uint8_t>(c)));
  return out;
}

// The first half of the path makes the upper word and the rest the lower one; an odd length puts
// the middle byte in the second half, where the shifts start again from 0.
std::uint64_t HashTES3(std::string_view aPath) {
  const std::size_t length = aPath.size();
  const std::size_t half = length / 2;
  std::uint32_t v1 = 0;
  for (std::size_t i = 0; i < half; ++i) v1 ^= std::uint32_t{ByteAt(aPath, i)} << ((8 * i) % 32);
  std::uint32_t v2 = 0;
  for (std::size_t i = half; i < length; ++i) {
    const std::uint32_t t = std::uint32_t{ByteAt(aPath, i)} << ((8 * (i - half)) % 32);
    v2 = std::rotr(v2 ^ t, static_cast<int>(t % 32));
  }
  return std::uint64_t{v1} << 32 | v2;
}

std::uint64_t HashTES4(std::string_view aName, std::string_view aExtension) {
  const std::size_t length = aName.size();
  // Also guards the `length - 1` below.
  if (length == 0) return 0;
  std::uint32_t low = ByteAt(aName, length - 1);
  if (length > 2) low |= std::uint32_t{ByteAt(aName, length - 2)} << 8;
  // For "meshes" without an extension the low word becomes 0x6D066573: first letter, length 6,
  // then the last two letters.
  low |= static_cast<std::uint32_t>(length) << 16;
  low |= std::uint32_t{ByteAt(aName, 0)} << 24;
  low |= ExtensionBits(aExtension);
  // Covers the characters the low word leaves out, "esh" in "meshes"; names of up to three have
  // none.
  const std::uint32_t middle = length > 3 ? Checksum(aName, 1, length - 2, 0) : 0;
  const std::uint32_t extension = Checksum(aExtension, 0, aExtension.size(), 0);
  const std::uint32_t high = middle + extension;
  return std::uint64_t{high} << 32 | low;
}

std::uint32_t HashFO4(std::string_view aText) {
  // Starts at 0 and is not inverted at the end, unlike the usual CRC-32.
  std::uint32_t crc = 0;
  for (char ch : aText) {
    auto c = static_cast<std::uint8_t>(ch);
    if (c > 0x7F) continue;
    if (c == '/') c = '\\';
    crc = (crc >> 8) ^ kCrcTable[(crc ^ Lower(c)) & 0xFF];
  }
  return crc;
}

std::uint32_t ExtensionCode(std::string_view aExtension) {
  std::uint32_t value = 0;
  std::size_t unit = 0;
  const auto place = [&](char32_t codeUnit) {
    // Keeps the low byte of each UTF-16 code unit and stops after four: U+1F600 becomes D83D DE00
    // and adds 3D and 00.
    if (unit < 4)
      value |= std::uint32_t{Lower(static_cast<std::uint8_t>(codeUnit))} << (8 * unit++);
  };
  for (std::size_t i = 0; i < aExtension.size() && unit < 4;) {
    const char32_t c = DecodeUtf8(aExtension, i);
    if (c < 0x10000) {
      place(c);
    } else {  // a surrogate pair: two code units
      place(0xD800 + ((c - 0x10000) >> 10));
      place(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return value;
}

TSplitPath SplitFolder(std::string_view aPath) {
  std::size_t pos = aPath.rfind('\\');
  // A "/" counts only if there is no "\" at all. Position is one-based, so 0 can mean that nothing
  // was found.
  if (pos == std::string_view::npos) pos = aPath.rfind('/');
  if (pos == std::string_view::npos) return {0, {}, aPath};
  return {pos + 1, aPath.substr(0, pos), aPath.substr(pos + 1)};
}

TSplitPath SplitExtension(std::string_view aName) {
  const std::size_t pos = aName.rfind('.');
  if (pos == std::string_view::npos) return {0, aName, {}};
  // The dot stays with the extension, which the comparisons with ".nif" and the like depend on.
  return {pos + 1, aName.substr(0, pos), aName.substr(pos)};
}

}  // namespace vesk
