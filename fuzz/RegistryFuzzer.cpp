// A Wine prefix's registry file: whatever the file holds, reading a value never fails, and a
// value written as Wine writes it (escapes, UTF-16 units for anything outside printable ASCII)
// reads back as the text it was, whatever the lines after it hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Unicode.h"
#include "platform/posix/WineRegistry.h"

namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char16_t unit : vesk::platform::Utf8ToUtf16(text)) {
    if (unit == '\\' || unit == '"' || unit == ']') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%04x", static_cast<unsigned>(unit));
      out += escape;
    }
  }
  return out;
}

}  // namespace

// The input: key path, value name and value, each ended by a NUL, then the rest of the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk;
  fuzz::TInputTexts texts({data, size}, '\0');
  const std::string key(texts.Next());
  const std::string name(texts.Next());
  const std::string value(texts.Next());
  const std::string hive = "[" + Escaped(key) + "] 1700000000\n\"" + Escaped(name) + "\"=\"" +
                           Escaped(value) + "\"\n" + std::string(texts.Rest());
  fuzz::WriteBytes(fuzz::ScratchFolder() / "system.reg", hive);

  const platform::TWineRegistry registry(fuzz::ScratchFolder());
  const platform::TRegistryValue read = registry.ReadText(key, name);
  const bool wellFormed = fuzz::IsUtf8(key) && fuzz::IsUtf8(name) && fuzz::IsUtf8(value) &&
                          !platform::TrimKeyPath(key).empty();
  if (wellFormed) {
    fuzz::Check(read.Status == platform::TRegistryStatus::rsText, "the written value is found",
                hive);
    fuzz::Check(read.Text == value, "the written value reads back unchanged", hive);
  }
  // Lookups of names the rest of the file may hold, and the path conversion, must not fail.
  (void)registry.ReadText(texts.Rest().substr(0, 40), value);
  (void)registry.ToNativePath(read.Text);
  return 0;
}
