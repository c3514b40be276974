#include "archive/RelativeName.h"

#include <algorithm>

namespace vesk {
namespace {

// Windows takes "/" as well as "\\", and names from the file system may mix them.
bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && IsSeparator(path.back());
}

}  // namespace

std::string RelativeArchiveName(std::string_view aRootDir, std::string_view aFileName) {
  // A one-character root is a folder name such as "." unless it is the separator itself.
  const std::size_t cut =
      aRootDir.size() + (aRootDir.empty() || EndsWithSeparator(aRootDir) ? 0 : 1);
  std::string name(aFileName.substr(std::min(cut, aFileName.size())));
  // Names inside archives always use "\", so an archive packed on Linux is the one Windows packs.
  std::replace_if(name.begin(), name.end(), IsSeparator, '\\');
  return name;
}

}  // namespace vesk
