// The conversions as Windows-1252 defines them (the stand-in for the ANSI code page on POSIX, and
// the ANSI code page of Western Windows systems).
#include <gtest/gtest.h>

#include "platform/CodePage.h"

namespace vesk::platform {
namespace {

TEST(CodePageTest, ConvertsBothWaysAlongWindows1252) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9", "caf\xE9"},  // U+00E9 sits at its own code
      {"\xE2\x82\xAC"
       "5",
       "\x80"
       "5"},                             // U+20AC is moved to 0x80
      {"\xC5\xA0\xC5\xBE", "\x8A\x9E"},  // Š and ž from the 0x80-0x9F block
      {"\xC3\xBF", "\xFF"},
  };
  for (const auto& [utf8, ansi] : cases) {
    EXPECT_EQ(TryToAnsi(utf8), ansi) << utf8;
    EXPECT_EQ(FromAnsi(ansi), utf8) << utf8;
  }
}

TEST(CodePageTest, RefusesCharactersWithoutASingleByteForm) {
  for (const std::string text : {"\xC4\x80", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "bad \xC3"}) {
    EXPECT_EQ(TryToAnsi(text), std::nullopt) << text;
    try {
      ToAnsi(text, "Name has no single-byte form");
      ADD_FAILURE() << "no error for " << text;
    } catch (const ECodePageError& e) {
      EXPECT_EQ(std::string(e.what()), "Name has no single-byte form: " + text);
    }
  }
}

}  // namespace
}  // namespace vesk::platform
