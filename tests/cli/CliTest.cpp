#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "tests/archive/DDSFixtures.h"
#include "tests/support/TestSupport.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct RunResult {
  int Code;
  std::string Out;
  std::string Err;
};

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const fs::path& path) {
  const Bytes bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class CliTest : public test::TempDirTest {
 protected:
  RunResult Run(const std::vector<std::string>& args) {
    std::string command = Quote(VESK_ARCHIVE_EXE);
    for (const auto& arg : args) command += " " + Quote(arg);
    command +=
        " >" + Quote(Path("stdout.txt").string()) + " 2>" + Quote(Path("stderr.txt").string());
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(Path("stdout.txt")),
            ReadText(Path("stderr.txt"))};
  }
  std::string P(std::string_view relative) const { return Path(relative).string(); }
};

// Every file below `folder`, by relative path.
std::map<std::string, Bytes> FilesBelow(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = test::ReadFileBytes(entry.path());
  return files;
}

TEST_F(CliTest, PackThenExtractGivesBackEveryByte) {
  const std::map<std::string, Bytes> input = {
      {"meshes/armor/iron.nif", test::MakeBytes(200'000, 1)},
      {"meshes/empty.nif", {}},
      {"scripts/small.pex", test::MakeBytes(31, 2)},
      {"sound/fx/noise.wav", test::MakeBytes(50'000, 3, false)},
      {"textures/sky.dds", test::MakeBytes(4096, 4)},
  };
  for (const auto& [name, data] : input) test::WriteFileBytes(Path("in") / name, data);
  test::WriteFileBytes(Path("in/meshes/copy.nif"), input.at("meshes/armor/iron.nif"));
  for (const char* format : {"morrowind", "oblivion", "fo3", "sse", "fo4"})
    for (bool compress : {false, true})
      for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(testing::Message()
                     << format << " compress " << compress << " threads " << threads);
        std::vector<std::string> pack = {"pack", P("in"),     P("a.bsa"), "--format",
                                         format, "--threads", threads};
        if (compress) pack.insert(pack.end(), {"--compress", "--share"});
        ASSERT_EQ(Run(pack).Code, 0);
        fs::remove_all(Path("out"));
        const RunResult extract = Run({"extract", P("a.bsa"), P("out"), "--threads", threads});
        EXPECT_EQ(extract.Code, 0) << extract.Err;
        EXPECT_EQ(extract.Err, "");  // no progress when stderr is not a terminal
        EXPECT_EQ(FilesBelow(Path("out")), FilesBelow(Path("in")));
      }
}

TEST_F(CliTest, TexturesComeBackWithTheirPixelDataBehindARebuiltHeader) {
  const Bytes dxt1 = test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 1);
  const Bytes dxt5 =
      test::MakeTexture({.Width = 64, .Height = 64, .Mips = 7, .FourCC = "DXT5"}, 8, 2);
  test::WriteFileBytes(Path("in/textures/a/sky.dds"), dxt1);
  test::WriteFileBytes(Path("in/textures/b/Rock.DDS"), dxt5);
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    ASSERT_EQ(
        Run({"pack", P("in"), P("t.ba2"), "--format", "fo4dds", "--compress", "--threads", threads})
            .Code,
        0);
    fs::remove_all(Path("out"));
    ASSERT_EQ(Run({"extract", P("t.ba2"), P("out")}).Code, 0);
    for (const auto& [name, original] :
         {std::pair{"out/textures/a/sky.dds", dxt1}, std::pair{"out/textures/b/Rock.DDS", dxt5}}) {
      const Bytes back = test::ReadFileBytes(Path(name));
      ASSERT_EQ(back.size(), original.size()) << name;
      for (std::size_t field : {12u, 16u, 28u, 84u}) {  // height, width, mips, four-character code
        EXPECT_EQ(test::ReadU32(back, field), test::ReadU32(original, field))
            << name << " @" << field;
      }
      EXPECT_TRUE(std::equal(back.begin() + 128, back.end(), original.begin() + 128)) << name;
    }
  }
  // Slots follow the order in which threads took the lock, so compare as a set.
  std::string listed = Run({"list", P("t.ba2")}).Out;
  const std::string sky = "textures\\a\\sky.dds\t" + std::to_string(dxt1.size()) + "\n";
  const std::string rock = "textures\\b\\Rock.DDS\t" + std::to_string(dxt5.size()) + "\n";
  EXPECT_TRUE(listed == sky + rock || listed == rock + sky) << listed;

  test::WriteFileBytes(Path("in/textures/readme.txt"), test::ToBytes("not a texture"));
  const RunResult refused = Run({"pack", P("in"), P("u.ba2"), "--format", "fo4dds"});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err, "vesk-archive: error: Only .dds files can go into a texture archive: " +
                             P("in/textures/readme.txt") + "\n");
  EXPECT_FALSE(fs::exists(Path("u.ba2")));
  EXPECT_FALSE(fs::exists(Path("u.ba2.tmp")));
}

TEST_F(CliTest, ListAndInfoDescribeTheArchive) {
  test::WriteFileBytes(Path("in/Meshes/b.nif"), test::MakeBytes(100, 1));
  test::WriteFileBytes(Path("in/Meshes/a.nif"), test::MakeBytes(5, 2));
  ASSERT_EQ(Run({"pack", P("in"), P("a.bsa"), "--format", "fo3", "--compress"}).Code, 0);
  const RunResult list = Run({"list", P("a.bsa")});
  EXPECT_EQ(list.Code, 0);
  EXPECT_EQ(list.Out, "meshes\\a.nif\t5\nmeshes\\b.nif\t100\n");  // hash order; sizes as extracted
  const RunResult info = Run({"info", P("a.bsa")});
  EXPECT_EQ(info.Code, 0);
  EXPECT_EQ(info.Out,
            "Kind: baFO3\nFormat: Fallout 3, New Vegas, Skyrim LE\nVersion: 104\n"
            "Archive flags: 0x00000087\nFile flags: 0x00000001\nFiles: 2\n");

  ASSERT_EQ(Run({"pack", P("in"), P("m.bsa"), "--format", "morrowind"}).Code, 0);
  EXPECT_EQ(Run({"list", P("m.bsa")}).Out, "meshes\\a.nif\t5\nmeshes\\b.nif\t100\n");
  EXPECT_EQ(Run({"info", P("m.bsa")}).Out,
            "Kind: baTES3\nFormat: Morrowind\nVersion: 0\nArchive flags: 0x00000000\n"
            "File flags: 0x00000000\nFiles: 2\n");

  // A next-gen Fallout 4 archive: the version read is shown, the files extract.
  ASSERT_EQ(Run({"pack", P("in"), P("g.ba2"), "--format", "fo4", "--compress"}).Code, 0);
  Bytes ba2 = test::ReadFileBytes(Path("g.ba2"));
  ba2[4] = 8;
  test::WriteFileBytes(Path("g.ba2"), ba2);
  EXPECT_NE(
      Run({"info", P("g.ba2")}).Out.find("Kind: baFO4\nFormat: Fallout 4 General\nVersion: 8\n"),
      std::string::npos);
  ASSERT_EQ(Run({"extract", P("g.ba2"), P("out")}).Code, 0);
  EXPECT_EQ(test::ReadFileBytes(Path("out/Meshes/b.nif")), test::MakeBytes(100, 1));
}

TEST_F(CliTest, ExtractRefusesNamesThatLeaveTheFolder) {
  const std::vector<std::string> hostile = {
      "..\\evil.txt",        "c:\\x.txt",         "\\abs.txt",    "a\\\\b.txt",
      "sub\\..\\..\\up.txt", "a/../../slash.txt", "dot\\.\\d.txt"};
  std::vector<std::string> names = hostile;
  names.push_back("good\\ok.txt");
  {
    TBSArchive archive;
    archive.CreateArchive(P("evil.bsa"), baTES3, names);
    for (const auto& name : names) archive.AddFile(name, test::ToBytes("payload"));
    archive.Save();
  }
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    fs::create_directories(Path("deep/er"));
    const RunResult result =
        Run({"extract", P("evil.bsa"), P("deep/er/out"), "--threads", threads});
    EXPECT_NE(result.Code, 0);
    for (const auto& name : hostile)
      EXPECT_NE(result.Err.find("vesk-archive: error: Refused to extract a file whose path leaves "
                                "the output folder: " +
                                name + "\n"),
                std::string::npos)
          << name;
    EXPECT_NE(result.Err.find("vesk-archive: error: 7 of 8 files were not extracted\n"),
              std::string::npos);
    EXPECT_EQ(FilesBelow(Path("deep")),
              (std::map<std::string, Bytes>{{"er/out/good/ok.txt", test::ToBytes("payload")}}));
    fs::remove_all(Path("deep"));
  }
}

TEST_F(CliTest, ExtractNeverWritesThroughALinkInsideTheFolder) {
  std::vector<std::string> names = {"linked\\evil.txt", "meshes\\bait.nif", "meshes\\ok.nif"};
  {
    TBSArchive archive;
    archive.CreateArchive(P("links.bsa"), baSSE, names);
    for (const auto& name : names) archive.AddFile(name, test::ToBytes("payload"));
    archive.Save();
  }
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    test::WriteFileBytes(Path("outside/victim.nif"), test::ToBytes("keep"));
    fs::create_directories(Path("out/meshes"));
    fs::create_directory_symlink(Path("outside"), Path("out/linked"));
    fs::create_symlink(Path("outside/victim.nif"), Path("out/meshes/bait.nif"));

    const RunResult result = Run({"extract", P("links.bsa"), P("out"), "--threads", threads});
    EXPECT_NE(result.Code, 0);
    for (const char* name : {"linked\\evil.txt", "meshes\\bait.nif"})
      EXPECT_NE(result.Err.find(std::string("vesk-archive: error: Refused to extract through a "
                                            "link: ") +
                                name + "\n"),
                std::string::npos)
          << result.Err;
    EXPECT_NE(result.Err.find("vesk-archive: error: 2 of 3 files were not extracted\n"),
              std::string::npos);
    EXPECT_EQ(FilesBelow(Path("outside")),
              (std::map<std::string, Bytes>{{"victim.nif", test::ToBytes("keep")}}));
    EXPECT_EQ(test::ReadFileBytes(Path("out/meshes/ok.nif")), test::ToBytes("payload"));
    fs::remove_all(Path("out"));
    fs::remove_all(Path("outside"));
  }
}

TEST_F(CliTest, BadInputFailsWithOneErrorLine) {
  test::WriteFileBytes(Path("garbage.bsa"), test::ToBytes("not an archive at all"));
  struct Case {
    std::vector<std::string> args;
    std::string error;  // the whole of stderr
  };
  const Case cases[] = {
      {{"info", P("garbage.bsa")}, "vesk-archive: error: Unknown archive format\n"},
      {{"list", P("garbage.bsa")}, "vesk-archive: error: Unknown archive format\n"},
      {{"extract", P("garbage.bsa"), P("out")}, "vesk-archive: error: Unknown archive format\n"},
  };
  for (const Case& c : cases) {
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.Code, 1) << c.args.front();
    EXPECT_EQ(result.Err, c.error);
    EXPECT_EQ(result.Out, "");
  }
  const RunResult missing = Run({"list", P("missing.bsa")});
  EXPECT_EQ(missing.Code, 1);
  EXPECT_EQ(missing.Err.rfind("vesk-archive: error: ", 0), 0u);
  EXPECT_EQ(std::count(missing.Err.begin(), missing.Err.end(), '\n'), 1);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"extract", P("garbage.bsa"), P("out"), "--threads", "0"},
        {"pack", P("in"), P("a.bsa"), "--format", "nonsense"},
        {"list"},
        {}}) {
    EXPECT_NE(Run(args).Code, 0);
  }
}

}  // namespace
}  // namespace vesk
