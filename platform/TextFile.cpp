/*
 * Turns the bytes of a text file into UTF-8 lines and back. Reading loads the whole file, picks
 * the encoding from its first bytes, decodes everything to UTF-8 and only then splits it into
 * lines. Writing joins the lines, encodes them completely in memory and hands the finished bytes
 * to the atomic write. The encoding a read reports can be passed back to a write, which keeps the
 * file in the form it had.
 */
#include "platform/TextFile.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"

namespace vesk::platform {
namespace {

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  // Units are taken in pairs of bytes, so a single byte left over at the end is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    // The bytes AC 20 give 0x20AC when little-endian and 0xAC20 when big-endian.
    units += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  // Qualified because the function around this call hides the namespace's function of the same
  // name.
  return platform::Utf16ToUtf8(units);
}

TTextEncoding EncodingOf(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return TTextEncoding::teUtf8;
  if (bytes.starts_with("\xFF\xFE")) return TTextEncoding::teUtf16LE;
  if (bytes.starts_with("\xFE\xFF")) return TTextEncoding::teUtf16BE;
  return TTextEncoding::teCodePage;
}

std::string DecodeText(std::string_view bytes, TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::teUtf8:
      // The mark is cut off, three bytes here and two for UTF-16; left in, it would become a
      // U+FEFF character at the start of the first line.
      return std::string(bytes.substr(3));
    case TTextEncoding::teUtf16LE:
      return Utf16ToUtf8(bytes.substr(2), false);
    case TTextEncoding::teUtf16BE:
      return Utf16ToUtf8(bytes.substr(2), true);
    case TTextEncoding::teCodePage:
      break;
  }
  return FromAnsi(bytes);
}

std::string EncodeUtf16(std::string_view utf8, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : Utf8ToUtf16(utf8)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

std::string EncodeText(const std::filesystem::path& path, const std::vector<std::string>& lines,
                       TTextEncoding encoding) {
  std::string text;
  if (encoding == TTextEncoding::teCodePage) {
    const std::string what =
        "Text has a character without a form in the code page, in \"" + FromFsPath(path) + "\"";
    for (const std::string& line : lines) text += ToAnsi(line, what) + "\r\n";
    return text;
  }
  for (const std::string& line : lines) text += line + "\r\n";
  if (encoding == TTextEncoding::teUtf8) return "\xEF\xBB\xBF" + text;
  // The line ends are already in the text here, so they are widened to 16-bit units along with
  // everything else.
  return EncodeUtf16(text, encoding == TTextEncoding::teUtf16BE);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one line end: in "a\r\n\nb" the CR at 1 moves start to 2 and this step to 3,
    // where the second LF gives an empty line before "b".
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
  }
  return lines;
}

}  // namespace

std::vector<std::string> ReadTextFile(const std::filesystem::path& path) {
  return ReadTextFileContents(path).Lines;
}

TTextFileContents ReadTextFileContents(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const TTextEncoding encoding = EncodingOf(text);
  return {SplitLines(DecodeText(text, encoding)), encoding};
}

void WriteTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  WriteTextFile(path, lines, TTextEncoding::teCodePage);
}

void WriteTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                   TTextEncoding encoding) {
  const std::string bytes = EncodeText(path, lines, encoding);
  WriteFileAtomically(path,
                      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace vesk::platform
