#pragma once
// The flag boxes hold hexadecimal text; this turns it into the 32-bit flag pattern.
#include <cstdint>
#include <string_view>

#include "pipeline/FlagOverrides.h"

namespace vesk::app {

using pipeline::EConvertError;
using pipeline::HexToInt;

// The flag boxes' rule: blank after trimming gives 0, otherwise HexToInt of the untrimmed text.
std::int32_t FlagBoxValue(std::string_view text);

}  // namespace vesk::app
