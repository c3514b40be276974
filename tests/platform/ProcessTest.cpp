/*
 * Checks how a command line is split into arguments and how a program is started with its output
 * on a pipe. The process tests write small shell scripts into a temporary folder, start them
 * through TPipedProcess, read until Read returns 0 and then take the exit code from Wait. The
 * scripts print what they were given, so the output shows the arguments, folder, signals and Wine
 * prefix that reached the child. Failures to start are expected as exceptions from the
 * constructor.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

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
  // The system refuses to start a script without execute permission.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(Path("work"));
  TPipedProcess process("\"" + script.string() + "\" \"two words\"", Path("work"));
  std::string output;
  // Smaller than the output, so the text has to be pieced together from several reads.
  char buffer[7];
  while (const std::size_t got = process.Read(buffer, sizeof buffer)) output.append(buffer, got);
  // The temporary folder may be reached through a link, and pwd may print the resolved path, hence
  // the canonical form.
  EXPECT_EQ(output, "two words\nerr\n" + std::filesystem::canonical(Path("work")).string() + "\n");
  EXPECT_EQ(process.Wait(), 3);
}

#ifdef __linux__
// The command-line program ignores SIGPIPE; a program it starts gets the default back, as any
// program started from a shell has it.
TEST_F(PipedProcessTest, AnIgnoredSigpipeIsNotHandedToTheChild) {
  const std::filesystem::path script = Path("bin/tool");
  // With exec, grep takes the shell's place, so /proc/self is grep's own entry and Wait returns
  // grep's status, 0 when the line was found.
  test::WriteFileBytes(script, test::ToBytes("#!/bin/sh\nexec grep SigIgn /proc/self/status\n"));
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  std::string output;
  {
    TPipedProcess process("\"" + script.string() + "\"", Dir());
    char buffer[64];
    while (const std::size_t got = process.Read(buffer, sizeof buffer)) output.append(buffer, got);
    EXPECT_EQ(process.Wait(), 0);
  }
  // Put back before the assertion below, which can leave the test early; the setting holds for the
  // whole test process.
  std::signal(SIGPIPE, previous);
  ASSERT_TRUE(output.starts_with("SigIgn:")) << output;
  // Skips the 7 characters of "SigIgn:" and reads the rest as a hexadecimal mask in which signal n
  // has bit n - 1. SIGPIPE is 13, so its bit is 0x1000.
  const unsigned long long ignored = std::stoull(output.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << output;
}
#endif

TEST_F(PipedProcessTest, MissingProgramThrowsTheSystemsReason) {
  try {
    TPipedProcess process("\"" + Path("none.exe").string() + "\" -q", Dir());
    FAIL() << "started";
  } catch (const EProcessError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot start " + Path("none.exe").string() + ": No such file or directory");
  }
}

// A Windows program is handed to the wine found on PATH, in the prefix given; without wine the
// error says what is missing.
TEST_F(PipedProcessTest, WindowsProgramsRunThroughWine) {
  const std::filesystem::path program = Path("Tools/Archive2.exe");
  test::WriteFileBytes(program, test::ToBytes("MZ\x90\0 not really a program"));
  // This script plays wine and prints the prefix, its arguments and its folder. As echo joins
  // arguments with spaces, "a b.ba2" appears without its quotes.
  test::WriteFileBytes(Path("bin/wine"),
                       test::ToBytes("#!/bin/sh\necho \"prefix=$WINEPREFIX\"; echo \"$@\"; pwd\n"));
  std::filesystem::permissions(Path("bin/wine"), std::filesystem::perms::owner_all);
  std::filesystem::create_directories(Path("work"));
  const std::string line = "\"" + program.string() + "\" -c=\"a b.ba2\" -q";
  {
    // The script's folder comes first, so it is found ahead of an installed wine.
    const test::TScopedVariable path("PATH", Path("bin").string() + ":/usr/bin:/bin");
    TPipedProcess process(line, Path("work"), Path("prefix"));
    std::string output;
    char buffer[64];
    while (const std::size_t got = process.Read(buffer, sizeof buffer)) output.append(buffer, got);
    EXPECT_EQ(process.Wait(), 0);
    EXPECT_EQ(output, "prefix=" + Path("prefix").string() + "\n" + program.string() +
                          " -c=a b.ba2 -q\n" + std::filesystem::canonical(Path("work")).string() +
                          "\n");
  }
  // This folder is never created, so the search finds no wine. The program itself does exist, and
  // the error must name Wine as what is missing.
  const test::TScopedVariable path("PATH", Path("empty").string());
  try {
    TPipedProcess process(line, Path("work"));
    ADD_FAILURE() << "started";
  } catch (const EProcessError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot start " + program.string() +
                                         ": it is a Windows program, and Wine is needed to run "
                                         "it here (no wine was found on PATH)");
  }
}

}  // namespace
}  // namespace vesk::platform
