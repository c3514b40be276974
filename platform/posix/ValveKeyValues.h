#pragma once
// Valve's text key-value format, in which Steam keeps its library list (libraryfolders.vdf) and
// what each installed app is (appmanifest_<id>.acf): quoted keys, each followed by a quoted value
// or by a block of further pairs in braces; "//" comments; "\" escapes inside quotes. Files that do
// not follow it are refused with the reason rather than read by guesswork.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::platform {

class EValveKeyValuesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TValveKeyValue {
  std::string Key;
  std::string Value;                     // a text pair's value
  std::vector<TValveKeyValue> Children;  // a block's pairs, in file order
  bool isBlock = false;

  // The first child of that key (compared ignoring ASCII case, as Steam does), or null.
  const TValveKeyValue* Find(std::string_view key) const;
  // The value of the first text child of that key; empty when there is none.
  std::string Text(std::string_view key) const;
};

// The top-level pairs of a text. Throws EValveKeyValuesError "line N: <reason>".
std::vector<TValveKeyValue> ParseValveKeyValues(std::string_view text);

// Reads and parses a file. Throws EValveKeyValuesError naming the file and the reason.
std::vector<TValveKeyValue> ReadValveKeyValuesFile(const std::filesystem::path& file);

}  // namespace vesk::platform
