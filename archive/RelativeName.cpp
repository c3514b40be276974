#include "archive/RelativeName.h"

#include <algorithm>

#include "platform/Paths.h"

namespace vesk {
namespace {

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == platform::kPathSeparator);
}

}  // namespace

std::string RelativeArchiveName(std::string_view aRootDir, std::string_view aFileName) {
  // A one-character root is a folder name such as "." unless it is the separator itself.
  const std::size_t cut =
      aRootDir.size() + (aRootDir.empty() || EndsWithSeparator(aRootDir) ? 0 : 1);
  std::string name(aFileName.substr(std::min(cut, aFileName.size())));
  // Names inside archives always use "\", so an archive packed on Linux is the one Windows packs.
  if constexpr (platform::kPathSeparator != '\\')
    std::replace(name.begin(), name.end(), platform::kPathSeparator, '\\');
  return name;
}

}  // namespace vesk
