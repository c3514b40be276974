#pragma once
// The settings file's INI reader and writer. The whole file is held in memory: sections and keys
// the program does not know survive a save. Section and key names compare ignoring case; a save
// writes trimmed "key=value" lines, drops comments, blank lines and anything before the first
// section, and puts one empty line after each section.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/TextEncoding.h"

namespace vesk::app {

class TIniFile {
 public:
  // A missing or unreadable file reads as empty.
  explicit TIniFile(std::string path);

  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& defaultValue) const;
  // Decimal, or hexadecimal after "0x" (either case) or "$"; anything else gives the default.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // The keys of a section in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;

  // A key already in the file keeps its place; a new key goes at the end of its section, a new
  // section at the end of the file.
  void WriteString(std::string_view section, std::string_view key, const std::string& value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void EraseSectionKeys(std::string_view section);

  // The file's lines as a save writes them.
  std::vector<std::string> Lines() const;
  // Writes the file in the encoding it was read in, replacing it atomically.
  void UpdateFile() const;

 private:
  struct TEntry {
    std::string Key;
    std::string Value;
    bool HasValue = true;  // false for a line without "=", written back as it was
  };
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
  };

  const TSection* FindSection(std::string_view name) const;
  TSection& SectionForWriting(std::string_view name);
  void Parse(const std::vector<std::string>& lines);

  std::string fPath;
  TTextEncoding fEncoding;
  std::vector<TSection> fSections;
};

// Parses an INI number as the reader does; nothing when the text is not one.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

}  // namespace vesk::app
