// system.reg holds one section per key, "[Software\\Vendor\\Game] <timestamp>", followed by
// lines "name"=data. Names and strings use C-style escapes; characters outside ASCII are written as
// \x escapes of UTF-16 code units. Data is "text", str(N):"text", dword:XXXXXXXX or
// hex[(N)]:bytes, where long hex lists continue on the next lines after a trailing "\".
#include "platform/posix/WineRegistry.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"
#include "platform/posix/PosixEnvironment.h"

namespace vesk::platform {
namespace {

constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;

bool IsTextType(std::uint32_t type) {
  return type == kRegSz || type == kRegExpandSz;
}

// Wine compares key and value names without regard to case.
std::string Fold(std::string_view text) {
  return LowerAscii(text);
}

class TLines {
 public:
  explicit TLines(std::string_view text) : fText(text) {}

  bool Next(std::string_view& line) {
    if (fPos >= fText.size()) return false;
    const std::size_t end = std::min(fText.find('\n', fPos), fText.size());
    line = fText.substr(fPos, end - fPos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fPos = end + 1;
    return true;
  }

 private:
  std::string_view fText;
  std::size_t fPos = 0;
};

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// Reads at most maxDigits digits of the base at pos; nothing when there is not even one.
std::optional<std::uint32_t> ReadNumber(std::string_view s, std::size_t& pos, int base,
                                        std::size_t maxDigits) {
  std::optional<std::uint32_t> value;
  for (std::size_t n = 0; n < maxDigits && pos < s.size(); ++n, ++pos) {
    const int digit = DigitValue(s[pos], base);
    if (digit < 0) break;
    value = value.value_or(0) * base + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// pos is just past the backslash.
void ReadEscape(std::string_view s, std::size_t& pos, TUtf8Builder& out) {
  if (pos >= s.size()) return;
  const char c = s[pos];
  if (c == 'x') {
    ++pos;
    const auto unit = ReadNumber(s, pos, 16, 4);
    if (unit)
      out.AddUnit(static_cast<char16_t>(*unit));
    else
      out.AddUtf8('x');
    return;
  }
  if (DigitValue(c, 8) >= 0) {
    out.AddUnit(static_cast<char16_t>(*ReadNumber(s, pos, 8, 3)));
    return;
  }
  static constexpr std::string_view kLetters = "abefnrtv";
  static constexpr std::string_view kControls = "\a\b\x1b\f\n\r\t\v";
  const std::size_t letter = kLetters.find(c);
  out.AddUtf8(letter == std::string_view::npos ? c : kControls[letter]);
  ++pos;
}

// Reads escaped text from pos up to the unescaped `close` and moves past it; nothing when the
// line ends first.
std::optional<std::string> ReadEscaped(std::string_view s, std::size_t& pos, char close) {
  TUtf8Builder out;
  while (pos < s.size()) {
    const char c = s[pos++];
    if (c == close) return out.Take();
    if (c == '\\')
      ReadEscape(s, pos, out);
    else
      out.AddUtf8(c);
  }
  return std::nullopt;
}

std::optional<std::string> SectionKey(std::string_view line) {
  std::size_t pos = 1;
  auto key = ReadEscaped(line, pos, ']');
  if (key) key = Fold(TrimKeyPath(*key));
  return key;
}

struct TValueLine {
  std::string Name;
  std::string_view Data;
};

std::optional<TValueLine> ParseValueLine(std::string_view line) {
  TValueLine entry;
  std::size_t pos = 1;
  if (line.starts_with('"')) {
    auto name = ReadEscaped(line, pos, '"');
    if (!name) return std::nullopt;
    entry.Name = std::move(*name);
  } else if (!line.starts_with('@')) {
    return std::nullopt;
  }
  if (pos >= line.size() || line[pos] != '=') return std::nullopt;
  entry.Data = line.substr(pos + 1);
  return entry;
}

// "str(2):" and "hex(7):" carry their type number in hex; pos ends past the colon.
std::optional<std::uint32_t> ReadTypedPrefix(std::string_view data, std::string_view word,
                                             std::size_t& pos) {
  if (!data.starts_with(word)) return std::nullopt;
  pos = word.size();
  if (pos < data.size() && data[pos] == ':') {
    ++pos;
    return word == "hex" ? kRegBinary : kRegSz;
  }
  if (pos >= data.size() || data[pos++] != '(') return std::nullopt;
  const auto type = ReadNumber(data, pos, 16, 8);
  if (!type || data.substr(pos, 2) != "):") return std::nullopt;
  pos += 2;
  return type;
}

// A hex list holds UTF-16LE text (with its terminator) when its type is a string type.
std::string HexListToText(std::string_view hex) {
  std::string bytes;
  for (std::size_t pos = 0; pos < hex.size();) {
    if (const auto byte = ReadNumber(hex, pos, 16, 2))
      bytes += static_cast<char>(*byte);
    else
      ++pos;
  }
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  return Utf16ToUtf8(units);
}

std::string CollectHexList(std::string_view first, TLines& lines) {
  std::string hex(first);
  std::string_view next;
  while (!hex.empty() && hex.back() == '\\' && lines.Next(next)) {
    hex.pop_back();
    hex += next;
  }
  return hex;
}

// Windows reads a string only up to its first NUL: installers often store the terminator inside
// the data, or count it twice in the size.
TRegistryValue TextValue(std::uint32_t type, std::string text) {
  if (!IsTextType(type)) return {TRegistryStatus::rsNotText, "", type};
  text.resize(std::min(text.find('\0'), text.size()));
  return {TRegistryStatus::rsText, std::move(text), type};
}

TRegistryValue QuotedText(std::uint32_t type, std::string_view afterQuote) {
  std::size_t pos = 0;
  return TextValue(type, ReadEscaped(afterQuote, pos, '"').value_or(""));
}

TRegistryValue ParseData(std::string_view data, TLines& lines) {
  if (data.starts_with('"')) return QuotedText(kRegSz, data.substr(1));
  std::size_t pos = 0;
  if (const auto type = ReadTypedPrefix(data, "str", pos);
      type && data.substr(pos).starts_with('"'))
    return QuotedText(*type, data.substr(pos + 1));
  if (const auto type = ReadTypedPrefix(data, "hex", pos)) {
    if (!IsTextType(*type)) return TextValue(*type, "");
    return TextValue(*type, HexListToText(CollectHexList(data.substr(pos), lines)));
  }
  return {TRegistryStatus::rsNotText, "", data.starts_with("dword:") ? kRegDword : 0};
}

std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TWineRegistry::TWineRegistry(std::filesystem::path prefix, std::string_view hiveFile)
    : fPrefix(std::move(prefix)) {
  if (!fPrefix.empty()) fHive = ReadFileText(fPrefix / hiveFile);
}

TRegistryValue TWineRegistry::ReadText(std::string_view keyPath, std::string_view valueName) const {
  const std::string wantedKey = Fold(TrimKeyPath(keyPath));
  const std::string wantedValue = Fold(valueName);
  TLines lines(fHive);
  std::string_view line;
  bool inKey = false;
  while (lines.Next(line)) {
    if (line.starts_with('[')) {
      if (inKey) break;
      inKey = SectionKey(line) == wantedKey;
      continue;
    }
    if (!inKey) continue;
    const auto entry = ParseValueLine(line);
    if (entry && Fold(entry->Name) == wantedValue) return ParseData(entry->Data, lines);
  }
  return {inKey ? TRegistryStatus::rsNoValue : TRegistryStatus::rsNoKey, "", 0};
}

std::string TWineRegistry::ToNativePath(std::string_view windowsPath) const {
  std::string path(windowsPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  const bool hasDrive =
      path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
  if (fPrefix.empty() || !hasDrive) return path;

  std::string_view rest = std::string_view(path).substr(2);
  while (rest.starts_with('/')) rest.remove_prefix(1);
  std::string root =
      FromFsPath(DriveFolder(static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])))));
  if (rest.empty()) return root;
  if (!root.ends_with('/')) root += '/';
  return MatchPathCase(root.append(rest));
}

std::filesystem::path TWineRegistry::DriveFolder(char drive) const {
  const auto link = fPrefix / "dosdevices" / (std::string(1, drive) + ":");
  std::error_code error;
  auto target = std::filesystem::canonical(link, error);
  if (!error) return target;
  if (drive == 'c') return fPrefix / "drive_c";
  return link;
}

const IRegistry& SystemRegistry() {
  static const TWineRegistry registry(TPosixEnvironment::FromProcess().WinePrefixPath());
  return registry;
}

}  // namespace vesk::platform
