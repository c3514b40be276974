#include "app/SplitLimitBox.h"

#include <string>

#include "app/HexToInt.h"
#include "app/TextRules.h"

namespace vesk::app {

std::uint64_t SplitLimitBoxValue(std::string_view text) {
  if (IsBlank(text)) return 0;
  constexpr std::uint64_t kMaxMiB = std::uint64_t{1} << 20;
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::string_view digits = text;
  while (isBlank(digits.front())) digits.remove_prefix(1);
  while (isBlank(digits.back())) digits.remove_suffix(1);
  std::uint64_t mebibytes = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || mebibytes > kMaxMiB) {
      mebibytes = 0;
      break;
    }
    mebibytes = mebibytes * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (mebibytes == 0 || mebibytes > kMaxMiB)
    throw EConvertError("'" + std::string(text) + "' is not a valid split limit in MiB");
  return mebibytes << 20;
}

}  // namespace vesk::app
