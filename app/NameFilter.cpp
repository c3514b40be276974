/*
 * Turns the filter box's text into a test that is run on stored names. Blank text gives an empty
 * function, which callers must check for before calling it; a plain ASCII word gets a direct
 * substring search, and everything else goes through TNamePattern.
 */
#include "app/NameFilter.h"

#include <algorithm>
#include <memory>

#include "app/TextRules.h"
#include "archive/NamePattern.h"
#include "platform/AsciiCase.h"

namespace vesk::app {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The files the pattern **/*word* takes, found without running a pattern over every name: each
// keystroke filters every name of the archive.
std::function<bool(std::string_view)> LeafSearch(const std::string& word) {
  auto lowered = std::make_shared<const std::string>(platform::LowerAscii(word));
  return [lowered](std::string_view name) {
    // In "meshes\set1/rock.nif" the last separator of either kind leaves "rock.nif"; a name
    // without one is searched whole.
    const std::size_t separator = name.find_last_of("\\/");
    const std::string_view leaf =
        separator == std::string_view::npos ? name : name.substr(separator + 1);
    // Only the name's side is lowered here, as the word already was, once, outside the lambda.
    return std::search(leaf.begin(), leaf.end(), lowered->begin(), lowered->end(),
                       [](char a, char b) { return platform::LowerAscii(a) == b; }) != leaf.end();
  };
}

}  // namespace

std::function<bool(std::string_view)> NameFilter(const std::string& text) {
  if (IsBlank(text)) return {};
  const bool search = text.find_first_of("*?\\/") == std::string::npos;
  if (search && IsAscii(text)) return LeafSearch(text);
  auto pattern = std::make_shared<TNamePattern>(search ? "**/*" + text + "*" : text);
  return [pattern](std::string_view name) { return pattern->Matches(name); };
}

}  // namespace vesk::app
