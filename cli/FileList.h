#pragma once
// The `--files-from` list read as text: which lines name files, or the first line that cannot
// name one. Reads nothing but the text, so any bytes at all may be handed to it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::cli {

struct TListedName {
  std::size_t Line;  // counted from 1
  std::string Text;  // the line as written, without its line end
  std::string Name;  // the path it names below the folder, "/" between the parts, "." and ".."
                     // resolved
};

struct TFileList {
  std::vector<TListedName> Names;  // in list order
  // Empty when every line was taken; else the refusal of the first line that was not, naming
  // it: "Listed file lies outside the folder (line 3): ../x".
  std::string Error;
};

// One path a line, relative to the folder, with "\" or "/" between the parts; blank lines and
// lines starting with "#" are skipped, a byte order mark and Windows line ends dropped. A line
// that leads outside the folder (absolute, a drive, ".." past the top) is refused, and so is one
// whose name no archive may store (a NUL or another control character, a character or a name
// Windows does not allow: see archive/StoredName.h).
TFileList ParseFileList(std::string_view text);

}  // namespace vesk::cli
