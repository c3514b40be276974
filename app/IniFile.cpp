/*
 * Parses a settings file into sections of ordered entries, answers reads from them and turns them
 * back into lines. Reads and writes work on memory alone until UpdateFile saves, in the encoding
 * noted at loading. Numbers and booleans are stored as text and go through ReadString and
 * WriteString, so the rules for finding a key are the same for all types: the first match wins.
 */
#include "app/IniFile.h"

#include <algorithm>
#include <charconv>

#include "app/TextRules.h"

namespace vesk::app {
namespace {

std::string Trim(std::string_view text) {
  return std::string(Trimmed(text));
}

// Compares the field that member points to. The iterator is const or not as T is, so reading and
// writing share this search; no match gives end().
template <typename T>
auto FindByName(T& items, std::string_view name, auto member) {
  return std::ranges::find_if(items,
                              [&](const auto& item) { return SameText(item.*member, name); });
}

std::optional<std::uint64_t> ParseDigits(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The whole text must be digits of the base: "12a" fails, and so does a number beyond 64 bits.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

// Takes a sign, then a base prefix, then digits: "-$10" is -16, while a bare "$" gives nothing.
// Spaces are not skipped; values read from the file are already trimmed.
std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // One sign only, and before the prefix: "--5" and "$-1" are refused.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  const std::optional<std::uint64_t> value = ParseDigits(text, base);
  if (!value) return std::nullopt;
  if (base == 16) {
    // A hexadecimal number is a 32-bit pattern: FFFFFFFF is -1.
    if (*value > 0xFFFFFFFFu) return std::nullopt;
    const auto pattern = static_cast<std::uint32_t>(*value);
    // Negation is done unsigned, where it wraps: "-$1" becomes FFFFFFFF, which is -1.
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  }
  // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not. The
  // negation below is done in 64 bits because that magnitude does not fit in 32.
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  if (*value > limit) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*value)
                                            : static_cast<std::int64_t>(*value));
}

TIniFile::TIniFile(std::string path) : fPath(std::move(path)) {
  const platform::TTextFileContents text = ReadTextFileOrEmpty(fPath);
  fEncoding = text.Encoding;
  Parse(text.Lines);
}

void TIniFile::Parse(const std::vector<std::string>& lines) {
  TSection* section = nullptr;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.empty() || line.starts_with(';')) continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A repeated header continues the section that has the name already. Adding a section may
      // move the others in memory, but the pointer is set anew here each time.
      section = &SectionForWriting(Trim(std::string_view(line).substr(1, line.size() - 2)));
      continue;
    }
    if (!section) continue;
    // Splits at the first "=", so "a=b=c" is key "a" with value "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
      section->Entries.push_back({line, {}, false});
    else
      section->Entries.push_back(
          {Trim(std::string_view(line).substr(0, equals)), Trim(line.substr(equals + 1)), true});
  }
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
  const auto found = FindByName(fSections, name, &TSection::Name);
  return found == fSections.end() ? nullptr : &*found;
}

// The reference holds only until another section is added, as the vector may then move its
// elements.
TIniFile::TSection& TIniFile::SectionForWriting(std::string_view name) {
  const auto found = FindByName(fSections, name, &TSection::Name);
  if (found != fSections.end()) return *found;
  return fSections.emplace_back(TSection{std::string(name), {}});
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& defaultValue) const {
  const TSection* found = FindSection(section);
  if (!found) return defaultValue;
  // Lines without "=" are passed over. A key with an empty value is found and gives the empty
  // text, not the default.
  const auto entry = std::ranges::find_if(
      found->Entries, [&](const TEntry& e) { return e.HasValue && SameText(e.Key, key); });
  return entry == found->Entries.end() ? defaultValue : entry->Value;
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const {
  // A missing key gives empty text, which the parser refuses, so missing and malformed values both
  // end in the default.
  const std::string text = ReadString(section, key, {});
  return ParseIniInteger(text).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Any number but 0 is true. The word "true" is not a number and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const TSection* found = FindSection(section))
    for (const TEntry& entry : found->Entries)
      if (entry.HasValue) keys.push_back(entry.Key);
  return keys;
}

// Creates the section if needed. Of duplicate keys it changes the first, the one ReadString finds.
void TIniFile::WriteString(std::string_view section, std::string_view key,
                           const std::string& value) {
  std::vector<TEntry>& entries = SectionForWriting(section).Entries;
  const auto entry = std::ranges::find_if(
      entries, [&](const TEntry& e) { return e.HasValue && SameText(e.Key, key); });
  if (entry != entries.end())
    entry->Value = value;
  else
    entries.push_back({std::string(key), value, true});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::EraseSectionKeys(std::string_view section) {
  const auto found = FindByName(fSections, section, &TSection::Name);
  // The section keeps its name and place, but its lines without "=" go too. A section that does
  // not exist is not created.
  if (found != fSections.end()) found->Entries.clear();
}

std::vector<std::string> TIniFile::Lines() const {
  std::vector<std::string> lines;
  for (const TSection& section : fSections) {
    lines.push_back("[" + section.Name + "]");
    for (const TEntry& entry : section.Entries)
      lines.push_back(entry.HasValue ? entry.Key + "=" + entry.Value : entry.Key);
    lines.emplace_back();
  }
  return lines;
}

void TIniFile::UpdateFile() const {
  WriteTextFileAtomically(fPath, Lines(), fEncoding);
}

}  // namespace vesk::app
