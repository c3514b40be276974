#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Process.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

TEST(SplitCommandLineTest, WindowsQuotingRules) {
  using Args = std::vector<std::string>;
  const struct {
    const char* Line;
    Args Arguments;
  } cases[] = {
      {R"("C:\Tools\Archive2.exe" -c="VeskFile - Textures.ba2" -s="TempArchiveFileList.txt" -f=DDS -compression=Default -q)",
       {R"(C:\Tools\Archive2.exe)", "-c=VeskFile - Textures.ba2", "-s=TempArchiveFileList.txt",
        "-f=DDS", "-compression=Default", "-q"}},
      {R"(C:\dir\prog.exe a\\b "c d" e)", {R"(C:\dir\prog.exe)", R"(a\\b)", "c d", "e"}},
      {R"(p a\\\"b "x\\" y)", {"p", R"(a\"b)", R"(x\)", "y"}},
      {R"(p "a""b" "")", {"p", R"(a"b)", ""}},
      {"  p\t a  ", {"p", "a"}},
      {R"("C:\Program Files\p.exe"tail x)", {R"(C:\Program Files\p.exetail)", "x"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.Line), c.Arguments) << c.Line;
}

class PipedProcessTest : public test::TempDirTest {};

TEST_F(PipedProcessTest, OutputAndErrorShareThePipeAndTheFolderIsTheChild) {
  const std::filesystem::path script = Path("bin/tool");
  test::WriteFileBytes(script,
                       test::ToBytes("#!/bin/sh\necho \"$1\"; echo err >&2; pwd; exit 3\n"));
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(Path("work"));
  TPipedProcess process("\"" + script.string() + "\" \"two words\"", Path("work"));
  std::string output;
  char buffer[7];
  while (const std::size_t got = process.Read(buffer, sizeof buffer)) output.append(buffer, got);
  EXPECT_EQ(output, "two words\nerr\n" + std::filesystem::canonical(Path("work")).string() + "\n");
  EXPECT_EQ(process.Wait(), 3);
}

TEST_F(PipedProcessTest, MissingProgramThrowsTheSystemsReason) {
  try {
    TPipedProcess process("\"" + Path("none.exe").string() + "\" -q", Dir());
    FAIL() << "started";
  } catch (const EProcessError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot start " + Path("none.exe").string() + ": No such file or directory");
  }
}

}  // namespace
}  // namespace vesk::platform
