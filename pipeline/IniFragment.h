#pragma once
// The Fallout INI fragment ends its start-up archive list with the main archive the tool builds;
// a run that writes several main archives lists each of them there.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::pipeline {

// The fragment with its last mention of mainName replaced by mainNames, ", " between them; as it
// is when it does not mention mainName.
std::vector<std::uint8_t> ListMainArchives(const std::vector<std::uint8_t>& fragment,
                                           std::string_view mainName,
                                           const std::vector<std::string>& mainNames);

}  // namespace vesk::pipeline
