// Steam's library list and app manifests: any text is either refused with the line and reason,
// or read into pairs that, written back in the format, read again as the same pairs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/posix/ValveKeyValues.h"

namespace {

using vesk::platform::TValveKeyValue;

// Wraps the text in quotes and puts a backslash before each quote or backslash inside: a"b becomes
// "a\"b", so the inner quote cannot end the string.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // A newline goes out as a backslash and an n; continue keeps the raw one from following.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + '"';
}

void Write(const std::vector<TValveKeyValue>& pairs, std::string& out) {
  for (const TValveKeyValue& pair : pairs) {
    out += Quoted(pair.Key);
    if (pair.isBlock) {
      out += "\n{\n";
      // A block's own Value is not written, yet Same compares it, so the parser has to give a
      // block the same Value on both reads.
      Write(pair.Children, out);
      out += "}\n";
    } else {
      out += '\t' + Quoted(pair.Value) + '\n';
    }
  }
}

// Pairs are compared by position at every depth, so a changed order or a lost duplicate key counts
// as a difference.
bool Same(const std::vector<TValveKeyValue>& a, const std::vector<TValveKeyValue>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].Key != b[i].Key || a[i].isBlock != b[i].isBlock || a[i].Value != b[i].Value ||
        !Same(a[i].Children, b[i].Children))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk;
  std::vector<TValveKeyValue> pairs;
  try {
    pairs = platform::ParseValveKeyValues(fuzz::AsText({data, size}));
  } catch (const platform::EValveKeyValuesError& e) {
    fuzz::Check(std::string(e.what()).starts_with("line "), "a refusal names its line", e.what());
    return 0;
  }
  std::string written;
  Write(pairs, written);
  try {
    fuzz::Check(Same(platform::ParseValveKeyValues(written), pairs),
                "pairs written back read as the same pairs", written);
  } catch (const platform::EValveKeyValuesError& e) {
    // Refusing the input is a valid outcome, but refusing the written form is a failure, since its
    // pairs came from accepted text.
    fuzz::Fail("pairs written back are read again", e.what());
  }
  return 0;
}
