#include "tests/platform/WinePrefixFixture.h"

#include <fstream>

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
  std::filesystem::create_directory_symlink("../drive_c", fRoot / "dosdevices" / "c:");
  WriteSystemReg();
}

void TWinePrefix::AddKey(std::string_view key, std::vector<std::string> valueLines) {
  fSections += "\n[" + Escape(key) + "] 1700000000\n#time=1da0b0c0d0e0f00\n";
  for (const std::string& line : valueLines) fSections += line + "\n";
  WriteSystemReg();
}

std::filesystem::path TWinePrefix::DriveC() const {
  return std::filesystem::canonical(fRoot / "drive_c");
}

void TWinePrefix::WriteSystemReg() const {
  std::ofstream out(fRoot / "system.reg", std::ios::binary | std::ios::trunc);
  out << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n"
      << fSections;
}

std::string StringValue(std::string_view name, std::string_view text) {
  return "\"" + Escape(name) + "\"=\"" + Escape(text) + "\"";
}

}  // namespace vesk::test
