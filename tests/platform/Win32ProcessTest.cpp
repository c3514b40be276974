// Programs started hidden with their output piped, through CreateProcessW.
#include <windows.h>

#include <algorithm>

#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/win32/WideString.h"
#include "tests/support/TestSupport.h"

namespace vesk::platform {
namespace {

namespace fs = std::filesystem;

// The child program is built beside this test program.
fs::path ChildProgram() {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
  return fs::path(self).parent_path() / "vesk_process_child.exe";
}

class Win32PipedProcessTest : public test::TempDirTest {};

TEST_F(Win32PipedProcessTest, OutputAndErrorShareThePipeAndTheFolderIsTheChilds) {
  // A folder name with a blank and a character outside ASCII, as "Program Files" and user names
  // have them.
  const fs::path tool = Dir() / ToFsPath("Tools Caf\xC3\xA9") / "child.exe";
  fs::create_directories(tool.parent_path());
  fs::copy_file(ChildProgram(), tool);
  const fs::path work = Dir() / ToFsPath("work \xE2\x82\xAC");
  fs::create_directories(work);

  TPipedProcess process("\"" + FromFsPath(tool) + "\" \"two words\" third", work);
  std::string output;
  char buffer[7];
  while (const std::size_t got = process.Read(buffer, sizeof buffer)) output.append(buffer, got);
  std::erase(output, '\r');
  EXPECT_EQ(output, "two words\nerr\n" + FromFsPath(work) + "\n");
  EXPECT_EQ(process.Wait(), 3);
  EXPECT_EQ(process.Wait(), 3);
}

TEST_F(Win32PipedProcessTest, MissingProgramThrowsTheSystemsReason) {
  const std::string missing = FromFsPath(Path("none.exe"));
  try {
    TPipedProcess process("\"" + missing + "\" -q", Dir());
    FAIL() << "started";
  } catch (const EProcessError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.find("Cannot start \"" + missing + "\" -q: "), 0u) << message;
    EXPECT_GT(message.size(), missing.size() + 20) << message;
  }
}

}  // namespace
}  // namespace vesk::platform
