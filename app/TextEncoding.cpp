#include "app/TextEncoding.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"

namespace vesk::app {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  return platform::Utf16ToUtf8(units);
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
  const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(wide.size()) * 2);
  for (const QChar unit : wide) {
    const auto high = static_cast<char>(unit.unicode() >> 8);
    const auto low = static_cast<char>(unit.unicode() & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::optional<std::string> JoinLinesInCodePage(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    const std::optional<std::string> converted = platform::TryToAnsi(line);
    if (!converted) return std::nullopt;
    bytes += *converted + "\r\n";
  }
  return bytes;
}

}  // namespace

TDecodedText DecodeTextFile(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark))
    return {SplitLines(bytes.substr(kUtf8Mark.size())), TTextEncoding::teUtf8};
  if (bytes.starts_with(kUtf16LEMark))
    return {SplitLines(Utf16ToUtf8(bytes.substr(2), false)), TTextEncoding::teUtf16LE};
  if (bytes.starts_with(kUtf16BEMark))
    return {SplitLines(Utf16ToUtf8(bytes.substr(2), true)), TTextEncoding::teUtf16BE};
  return {SplitLines(platform::FromAnsi(bytes)), TTextEncoding::teCodePage};
}

std::string EncodeTextFile(const std::vector<std::string>& lines, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::teCodePage:
      if (std::optional<std::string> bytes = JoinLinesInCodePage(lines)) return *bytes;
      return EncodeTextFile(lines, TTextEncoding::teUtf8);
    case TTextEncoding::teUtf8:
      return std::string(kUtf8Mark) + JoinLines(lines);
    case TTextEncoding::teUtf16LE:
      return std::string(kUtf16LEMark) + Utf8ToUtf16(JoinLines(lines), false);
    case TTextEncoding::teUtf16BE:
      return std::string(kUtf16BEMark) + Utf8ToUtf16(JoinLines(lines), true);
  }
  return {};
}

TDecodedText ReadTextFileOrEmpty(const std::string& path) {
  try {
    const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(platform::ToFsPath(path));
    return DecodeTextFile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
    return {};
  }
}

void WriteTextFileAtomically(const std::string& path, const std::vector<std::string>& lines,
                             TTextEncoding encoding) {
  const std::string bytes = EncodeTextFile(lines, encoding);
  platform::WriteFileAtomically(
      platform::ToFsPath(path),
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace vesk::app
