/*
 * Turns a failed conversion into an exception whose message joins `what` and the text.
 */
#include "platform/CodePage.h"

namespace vesk::platform {

std::string ToAnsi(std::string_view utf8, std::string_view what) {
  auto ansi = TryToAnsi(utf8);
  if (!ansi) throw ECodePageError(std::string(what) + ": " + std::string(utf8));
  return std::move(*ansi);
}

}  // namespace vesk::platform
