#pragma once
// The one rule that turns a file below a root folder into the name stored in an archive; adding
// from disk and every caller that lists names beforehand use it, so the two always agree.
#include <string>
#include <string_view>

namespace vesk {

// aFileName without the root and the separator that follows it (none when the root ends in
// one), with "\" between the parts. The prefix is not compared with the root.
std::string RelativeArchiveName(std::string_view aRootDir, std::string_view aFileName);

}  // namespace vesk
