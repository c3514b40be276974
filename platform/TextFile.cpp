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
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  return platform::Utf16ToUtf8(units);
}

std::string DecodeText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return Utf16ToUtf8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16ToUtf8(bytes.substr(2), true);
  return FromAnsi(bytes);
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

}  // namespace

std::vector<std::string> ReadTextFile(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  return SplitLines(
      DecodeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

void WriteTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  const std::string what =
      "Text has a character without a form in the code page, in \"" + FromFsPath(path) + "\"";
  std::string bytes;
  for (const std::string& line : lines) bytes += ToAnsi(line, what) + "\r\n";
  WriteFileAtomically(path,
                      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace vesk::platform
