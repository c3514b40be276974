/*
 * Reads Steam's nested key-value text into a tree by recursive descent. Pairs collects entries
 * until its block or the text ends; Pair reads a quoted key and then either a quoted value or a
 * brace, for which it calls Pairs again. They all advance one shared position, and the first error
 * throws with its line number, so a caller gets the whole tree or nothing. Lookups in the tree
 * ignore ASCII case, and the first match wins.
 */
#include "platform/posix/ValveKeyValues.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace vesk::platform {
namespace {

// Steam's files nest three or four levels; the limit keeps a hostile file from exhausting the
// stack of this recursive reader.
constexpr int kMaxNesting = 64;

// Holds only a view, so the text must outlive the parser. One object serves one pass, since
// position and line are not reset.
class TParser {
 public:
  explicit TParser(std::string_view text) : fText(text) {}

  // Pairs up to the closing brace of the block (nested) or to the end of the text (top level).
  std::vector<TValveKeyValue> Pairs(bool nested) {
    std::vector<TValveKeyValue> pairs;
    for (;;) {
      SkipBlanksAndComments();
      if (AtEnd()) {
        if (nested) Fail("a block is not closed before the end of the file");
        return pairs;
      }
      if (Peek() == '}') {
        if (!nested) Fail("\"}\" without a block to close");
        ++fPos;
        return pairs;
      }
      pairs.push_back(Pair());
    }
  }

 private:
  TValveKeyValue Pair() {
    TValveKeyValue pair;
    pair.Key = Quoted("a quoted key");
    SkipBlanksAndComments();
    if (!AtEnd() && Peek() == '{') {
      ++fPos;
      // Raised before the recursion and lowered after it, so blocks side by side do not add up: 64
      // open blocks are accepted, the 65th fails.
      if (++fDepth > kMaxNesting)
        Fail("blocks are nested more than " + std::to_string(kMaxNesting) + " levels deep");
      pair.isBlock = true;
      pair.Children = Pairs(true);
      --fDepth;
    } else {
      pair.Value = Quoted("a quoted value or \"{\" after the key \"" + pair.Key + "\"");
    }
    return pair;
  }

  std::string Quoted(const std::string& expected) {
    if (AtEnd() || Peek() != '"') Fail("expected " + expected + (AtEnd() ? ", found the end" : ""));
    ++fPos;
    std::string text;
    while (!AtEnd() && Peek() != '"') {
      char c = fText[fPos++];
      // Only SkipBlanksAndComments counts lines, so refusing a raw newline here keeps fLine right;
      // a missing closing quote is reported on the line where the text began.
      if (c == '\n') Fail("a quoted text runs past the end of its line");
      // Escaped consumes the character after the backslash, so an escaped quote does not end the
      // text.
      if (c == '\\') c = Escaped();
      text += c;
    }
    if (AtEnd()) Fail("a quoted text is not closed before the end of the file");
    ++fPos;
    return text;
  }

  char Escaped() {
    if (AtEnd()) Fail("the file ends inside an escape");
    const char c = fText[fPos++];
    switch (c) {
      case '\\':
      case '"':
        return c;
      case 'n':
        return '\n';
      case 't':
        return '\t';
      default:
        Fail(std::string("unknown escape \"\\") + c + "\"");
    }
  }

  void SkipBlanksAndComments() {
    while (!AtEnd()) {
      if (std::isspace(static_cast<unsigned char>(Peek()))) {
        if (Peek() == '\n') ++fLine;
        ++fPos;
      } else if (fText.substr(fPos).starts_with("//")) {
        // Stops at the newline, not past it, so the branch above counts it. Without one, find
        // returns npos and min turns that into the end of the text.
        fPos = std::min(fText.find('\n', fPos), fText.size());
      } else {
        return;
      }
    }
  }

  bool AtEnd() const { return fPos >= fText.size(); }
  // Callers must have ruled out AtEnd first.
  char Peek() const { return fText[fPos]; }

  [[noreturn]] void Fail(const std::string& reason) const {
    throw EValveKeyValuesError("line " + std::to_string(fLine) + ": " + reason);
  }

  std::string_view fText;
  std::size_t fPos = 0;
  std::size_t fLine = 1;
  int fDepth = 0;
};

}  // namespace

// Blocks and plain values both match. The pointer is good only while Children stays unchanged.
const TValveKeyValue* TValveKeyValue::Find(std::string_view key) const {
  const auto found = std::find_if(Children.begin(), Children.end(), [&](const TValveKeyValue& c) {
    return EqualIgnoringAsciiCase(c.Key, key);
  });
  return found == Children.end() ? nullptr : &*found;
}

// Blocks under the key are passed over; an absent key reads the same as an empty value.
std::string TValveKeyValue::Text(std::string_view key) const {
  for (const TValveKeyValue& child : Children)
    if (!child.isBlock && EqualIgnoringAsciiCase(child.Key, key)) return child.Value;
  return {};
}

std::vector<TValveKeyValue> ParseValveKeyValues(std::string_view text) {
  return TParser(text).Pairs(false);
}

std::vector<TValveKeyValue> ReadValveKeyValuesFile(const std::filesystem::path& file) {
  const std::string name = "\"" + FromFsPath(file) + "\"";
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EValveKeyValuesError("Cannot read " + name);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return ParseValveKeyValues(text);
  } catch (const EValveKeyValuesError& e) {
    // The parser knows only line numbers, so the file's name is added here.
    throw EValveKeyValuesError("Malformed Steam file " + name + ", " + e.what());
  }
}

}  // namespace vesk::platform
