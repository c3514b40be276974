/*
 * Splices a list of names into the fragment's bytes in place of one name, keeping the bytes around
 * it.
 */
#include "pipeline/IniFragment.h"

#include <algorithm>

namespace vesk::pipeline {

std::vector<std::uint8_t> ListMainArchives(const std::vector<std::uint8_t>& fragment,
                                           std::string_view mainName,
                                           const std::vector<std::string>& mainNames) {
  // The last mention is the one replaced; for an empty mainName find_end returns the end, so the
  // fragment comes back unchanged.
  const auto found =
      std::find_end(fragment.begin(), fragment.end(), mainName.begin(), mainName.end());
  if (found == fragment.end()) return fragment;
  std::string list;
  for (const std::string& name : mainNames) list += (list.empty() ? "" : ", ") + name;
  std::vector<std::uint8_t> listed(fragment.begin(), found);
  listed.insert(listed.end(), list.begin(), list.end());
  listed.insert(listed.end(), found + static_cast<std::ptrdiff_t>(mainName.size()), fragment.end());
  return listed;
}

}  // namespace vesk::pipeline
