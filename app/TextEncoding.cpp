/*
 * Wraps the platform's text file calls with two fallbacks: no contents when reading fails, and
 * UTF-8 when the code page can't hold the text.
 */
#include "app/TextEncoding.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Paths.h"

namespace vesk::app {

platform::TTextFileContents ReadTextFileOrEmpty(const std::string& path) {
  try {
    return platform::ReadTextFileContents(platform::ToFsPath(path));
  } catch (const std::exception&) {
    return {};
  }
}

void WriteTextFileAtomically(const std::string& path, const std::vector<std::string>& lines,
                             TTextEncoding encoding) {
  const bool fits = std::ranges::all_of(
      lines, [](const std::string& line) { return platform::TryToAnsi(line).has_value(); });
  // One unconvertible line switches the whole file, as a file has a single encoding.
  if (encoding == TTextEncoding::teCodePage && !fits) encoding = TTextEncoding::teUtf8;
  platform::WriteTextFile(platform::ToFsPath(path), lines, encoding);
}

}  // namespace vesk::app
