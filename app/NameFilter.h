#pragma once
// What the archive browser's filter box takes: the patterns of `vesk-archive list` (`*` within
// one folder level, `**` across levels, `?` one character, any letter case, `\` or `/` alike),
// matched against the whole stored name. A text without any of `*`, `?`, `\` and `/` is a search:
// it finds the files whose own name holds it.
#include <functional>
#include <string>
#include <string_view>

namespace vesk::app {

// Nothing (every file) for a blank text.
std::function<bool(std::string_view)> NameFilter(const std::string& text);

}  // namespace vesk::app
