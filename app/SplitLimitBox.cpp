/*
 * Parses the split limit box's text into bytes, throwing on whatever isn't blank or a whole number
 * in range.
 */
#include "app/SplitLimitBox.h"

#include <charconv>
#include <string>
#include <system_error>

#include "app/HexToInt.h"
#include "app/TextRules.h"

namespace vesk::app {

std::uint64_t SplitLimitBoxValue(std::string_view text) {
  if (IsBlank(text)) return 0;
  constexpr std::uint64_t kMaxMiB = std::uint64_t{1} << 20;
  const std::string_view digits = Trimmed(text);
  const char* const end = digits.data() + digits.size();
  std::uint64_t mebibytes = 0;
  const auto [stop, error] = std::from_chars(digits.data(), end, mebibytes);
  // Stopping before the end rejects "12x" and "1.5", which from_chars would accept as 12 and 1.
  if (error != std::errc() || stop != end || mebibytes == 0 || mebibytes > kMaxMiB)
    throw EConvertError("'" + std::string(text) + "' is not a valid split limit in MiB");
  // 2048 gives 2147483648 bytes; the upper bound keeps the shift within 2^40.
  return mebibytes << 20;
}

}  // namespace vesk::app
