/*
 * Keeps the sections of each hive as text in memory and rewrites both hive files in full after
 * every added key. A registry reader that opens the files once AddKey or AddUserKey has returned
 * therefore finds the keys added so far. Key names are escaped on the way in, while value lines
 * are stored as given, so they must already be in the file's own form, as StringValue makes them.
 */
#include "tests/platform/WinePrefixFixture.h"

#include <fstream>
#include <tuple>

namespace vesk::test {
namespace {

std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

TWinePrefix::TWinePrefix(std::filesystem::path root) : fRoot(std::move(root)) {
  std::filesystem::create_directories(fRoot / "drive_c");
  std::filesystem::create_directories(fRoot / "dosdevices");
  // The link must not exist yet: creating it a second time in the same root throws.
  std::filesystem::create_directory_symlink("../drive_c", fRoot / "dosdevices" / "c:");
  WriteHives();
}

void TWinePrefix::AddKey(std::string_view key, std::vector<std::string> valueLines) {
  AddSection(fSystemSections, key, valueLines);
  WriteHives();
}

void TWinePrefix::AddUserKey(std::string_view key, std::vector<std::string> valueLines) {
  AddSection(fUserSections, key, valueLines);
  WriteHives();
}

std::filesystem::path TWinePrefix::DriveC() const {
  return std::filesystem::canonical(fRoot / "drive_c");
}

void TWinePrefix::AddSection(std::string& sections, std::string_view key,
                             const std::vector<std::string>& valueLines) {
  // The key `Software\Types` becomes the header `[Software\\Types]`.
  sections += "\n[" + Escape(key) + "] 1700000000\n#time=1da0b0c0d0e0f00\n";
  for (const std::string& line : valueLines) sections += line + "\n";
}

void TWinePrefix::WriteHives() const {
  for (const auto& [file, base, sections] :
       {std::tuple{"system.reg", "\\\\Machine", &fSystemSections},
        std::tuple{"user.reg", "\\\\User\\\\S-1-5-21-0-0-0-1000", &fUserSections}}) {
    std::ofstream out(fRoot / file, std::ios::binary | std::ios::trunc);
    // The base names bypass Escape, so their literals already carry the doubled backslashes of the
    // file.
    out << "WINE REGISTRY Version 2\n;; All keys relative to " << base << "\n\n#arch=win64\n"
        << *sections;
  }
}

std::string StringValue(std::string_view name, std::string_view text) {
  return "\"" + Escape(name) + "\"=\"" + Escape(text) + "\"";
}

}  // namespace vesk::test
