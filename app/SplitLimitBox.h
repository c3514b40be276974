#pragma once
// The split limit box holds a size in MiB; blank means the game's own limit.
#include <cstdint>
#include <string_view>

namespace vesk::app {

// Blank after trimming gives 0; otherwise a whole number of MiB from 1 to 1048576 (1 TiB), digits
// only with blanks around them allowed, in bytes. Anything else throws EConvertError
// "'<text>' is not a valid split limit in MiB".
std::uint64_t SplitLimitBoxValue(std::string_view text);

}  // namespace vesk::app
