// The ANSI code page of a Western Windows system. Windows would quietly turn many characters into
// look-alikes ("best fit"); a name must be refused instead, or two files would share one name.
#include <windows.h>

#include "platform/CodePage.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

TEST(Win32CodePageTest, LookAlikesOutsideTheCodePageAreRefused) {
  if (GetACP() != 1252) GTEST_SKIP() << "the cases are those of code page 1252, not " << GetACP();
  for (const std::string text : {"\xC4\x80", "\xEF\xBC\xA1", "\xEF\xBC\xBC", "\xE2\x88\x95",
                                 "\xE2\x88\x9E", "\xE4\xB8\xAD"}) {
    EXPECT_EQ(TryToAnsi("textures\\" + text + ".dds"), std::nullopt) << text;
    EXPECT_THROW(ToAnsi(text, "Name has no single-byte form"), ECodePageError) << text;
  }
  EXPECT_EQ(TryToAnsi("caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8"), "caf\xE9 \x80 \x9F");
  EXPECT_EQ(FromAnsi("caf\xE9 \x80 \x9F"), "caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8");
}

}  // namespace
}  // namespace vesk::platform
