#include "app/NameFilter.h"

#include <memory>

#include "app/TextRules.h"
#include "archive/NamePattern.h"

namespace vesk::app {

std::function<bool(std::string_view)> NameFilter(const std::string& text) {
  if (IsBlank(text)) return {};
  const bool search = text.find_first_of("*?\\/") == std::string::npos;
  auto pattern = std::make_shared<TNamePattern>(search ? "**/*" + text + "*" : text);
  return [pattern](std::string_view name) { return pattern->Matches(name); };
}

}  // namespace vesk::app
