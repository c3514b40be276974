// Where Windows differs from other systems: paths past 260 characters, names outside the ANSI
// code page, names Windows cannot hold. Run as a user would, on every system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/cli/CliTestSupport.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

class WindowsCasesTest : public CliTest {};

TEST_F(WindowsCasesTest, PathsPastTwoHundredSixtyCharactersPackAndExtract) {
  const std::string deep = std::string(55, 'd') + "/" + std::string(55, 'e') + "/" +
                           std::string(55, 'f') + "/" + std::string(55, 'g');
  const std::string stored = "meshes/" + deep + "/long.nif";
  ASSERT_GT(P("in/" + stored).size(), 260u);
  const Bytes data = test::MakeBytes(5000, 1);
  test::WriteFileBytes(Path("in/" + stored), data);
  for (const char* format : {"sse", "fo4"}) {
    SCOPED_TRACE(format);
    const std::string outside = std::string(format) + "/" + std::string(120, 'o');
    ASSERT_GT(P(outside + "/" + stored).size(), 260u);
    const std::string archive = P(outside + "/a." + std::string(format));
    fs::create_directories(Path(outside));
    const RunResult packed = Run({"pack", P("in"), archive, "--format", format});
    ASSERT_EQ(packed.Code, 0) << packed.Err;
    const RunResult extracted = Run({"extract", archive, P(outside)});
    ASSERT_EQ(extracted.Code, 0) << extracted.Err;
    EXPECT_EQ(test::ReadFileBytes(Path(outside + "/" + stored)), data);
  }
}

// Refused before anything is written, naming the file: never a crash or a silent rename.
TEST_F(WindowsCasesTest, NamesOutsideTheAnsiCodePageAreRefused) {
  const std::string name =
      "meshes/\xE6\x97\xA5\xE6\x9C\xAC.nif";  // Japanese, in no single-byte page
  test::WriteFileBytes(Path("in/meshes/a.nif"), test::MakeBytes(100, 1));
  test::WriteFileBytes(Dir() / "in" / platform::ToFsPath(name), test::MakeBytes(100, 2));
  for (const char* format : {"morrowind", "sse", "fo4"}) {
    SCOPED_TRACE(format);
    const RunResult packed = Run({"pack", P("in"), P("a.bsa"), "--format", format});
    EXPECT_EQ(packed.Code, 1);
    EXPECT_EQ(packed.Err,
              "vesk-archive: error: File name has characters outside the archive code page: "
              "meshes\\\xE6\x97\xA5\xE6\x9C\xAC.nif\n");
    EXPECT_FALSE(fs::exists(Path("a.bsa")));
  }
}

#ifdef _WIN32
// Device names and names ending in a dot or a space would reach a device or another file: the
// extraction leaves them out, says so, and writes the rest.
TEST_F(WindowsCasesTest, ExtractionRefusesNamesWindowsCannotHold) {
  const std::vector<std::string> refused = {"sounds\\con.wav",     "meshes\\aux",
                                            "meshes\\nul.nif",     "scripts\\com1.pex",
                                            "textures\\trailing.", "meshes\\space \\a.nif"};
  std::map<std::string, Bytes> files = {{"meshes\\kept.nif", test::ToBytes("kept")}};
  for (const std::string& name : refused) files[name] = test::ToBytes("refused");
  test::WriteArchive(P("names.bsa"), baSSE, files);
  const RunResult extracted = Run({"extract", P("names.bsa"), P("out")});
  EXPECT_NE(extracted.Code, 0);
  for (const std::string& name : refused)
    EXPECT_NE(extracted.Err.find("vesk-archive: error: Refused to extract a file whose name "
                                 "Windows cannot hold: " +
                                 name + "\n"),
              std::string::npos)
        << name << "\n"
        << extracted.Err;
  std::vector<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(Path("out")))
    if (entry.is_regular_file())
      written.push_back(fs::relative(entry.path(), Path("out")).string());
  EXPECT_EQ(written, std::vector<std::string>{"meshes\\kept.nif"});
}
#endif

}  // namespace
}  // namespace vesk
