#pragma once
// The flag boxes hold hexadecimal text; this turns it into the 32-bit flag pattern.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk::app {

class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One or more hexadecimal digits, optionally after "0x" (either case), fitting in 32 bits; the
// pattern read as a signed number. Anything else throws EConvertError
// "'$<text>' is not a valid integer value".
std::int32_t HexToInt(std::string_view text);

// The flag boxes' rule: blank after trimming gives 0, otherwise HexToInt of the untrimmed text.
std::int32_t FlagBoxValue(std::string_view text);

}  // namespace vesk::app
