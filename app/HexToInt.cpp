/*
 * Turns a flag box's text into flags, passing only non-blank text to the parser.
 */
#include "app/HexToInt.h"

#include "app/TextRules.h"

namespace vesk::app {

std::int32_t FlagBoxValue(std::string_view text) {
  return IsBlank(text) ? 0 : HexToInt(text);
}

}  // namespace vesk::app
