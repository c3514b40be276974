/*
 * Runs the vesk-archive program as a user would and judges it by exit status, the text on both
 * output streams and the files on disk. A test writes its input below the fixture's folder, passes
 * paths to Run, and compares what comes back with the same bytes or with a fixed message. Later
 * steps read the archive an earlier step packed, so a failed pack often ends the test through
 * ASSERT. Loops over formats and thread counts reuse the same paths, so leftovers that could hide
 * a failure are removed between rounds. Many messages are compared in full, so rewording one in
 * the program breaks tests here.
 */
#include <gtest/gtest.h>
#include <tbb/info.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/WideString.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"
#include "tests/cli/CliTestSupport.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Five formats, with and without compression, on one and two threads, make 20 round trips over the
// same input. The input mixes the awkward sizes and contents: an empty file, one of 31 bytes, and
// noise that compression cannot shrink.
TEST_F(CliTest, PackThenExtractGivesBackEveryByte) {
  const std::map<std::string, Bytes> input = {
      {"meshes/armor/iron.nif", test::MakeBytes(200'000, 1)},
      {"meshes/empty.nif", {}},
      {"scripts/small.pex", test::MakeBytes(31, 2)},
      {"sound/fx/noise.wav", test::MakeBytes(50'000, 3, false)},
      {"textures/sky.dds", test::MakeBytes(4096, 4)},
  };
  for (const auto& [name, data] : input) test::WriteFileBytes(Path("in") / name, data);
  // The same bytes under a second name give --share two equal files to work on; both must still
  // come out whole.
  test::WriteFileBytes(Path("in/meshes/copy.nif"), input.at("meshes/armor/iron.nif"));
  for (const char* format : {"morrowind", "oblivion", "fo3", "sse", "fo4"})
    for (bool compress : {false, true})
      for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(testing::Message()
                     << format << " compress " << compress << " threads " << threads);
        std::vector<std::string> pack = {"pack", P("in"),     P("a.bsa"), "--format",
                                         format, "--threads", threads};
        // Sharing is switched on together with compression, so the plain rounds run without either
        // option.
        if (compress) pack.insert(pack.end(), {"--compress", "--share"});
        ASSERT_EQ(Run(pack).Code, 0);
        // Without this, files from the previous round would satisfy the comparison below even if
        // the program extracted nothing.
        fs::remove_all(Path("out"));
        const RunResult extract = Run({"extract", P("a.bsa"), P("out"), "--threads", threads});
        EXPECT_EQ(extract.Code, 0) << extract.Err;
        EXPECT_EQ(extract.Err, "");  // no progress when stderr is not a terminal
        // Both sides map relative paths to contents, so a missing file, an extra file and a
        // changed byte all fail here.
        EXPECT_EQ(FilesBelow(Path("out")), FilesBelow(Path("in")));
      }
}

TEST_F(CliTest, TexturesComeBackWithTheirPixelDataBehindARebuiltHeader) {
  // Both textures have a full mip chain: 1024 halves to 1 in 10 steps, which gives 11 levels, and
  // 64 halves in 6 steps, which gives 7.
  const Bytes dxt1 = test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 11}, 4, 1);
  const Bytes dxt5 =
      test::MakeTexture({.Width = 64, .Height = 64, .Mips = 7, .FourCC = "DXT5"}, 8, 2);
  test::WriteFileBytes(Path("in/textures/a/sky.dds"), dxt1);
  // The mixed case is deliberate: the extension must be accepted as .DDS, and the listing below
  // expects the name with its capitals kept.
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
      // The size has to match before the pixels are compared: std::equal takes its length from
      // back alone and would read past the end of a shorter original.
      ASSERT_EQ(back.size(), original.size()) << name;
      for (std::size_t field : {12u, 16u, 28u, 84u}) {  // height, width, mips, four-character code
        EXPECT_EQ(test::ReadU32(back, field), test::ReadU32(original, field))
            << name << " @" << field;
      }
      // A DDS file starts with a 4-byte magic and a 124-byte header, so pixel data begins at byte
      // 128. Header bytes other than the four fields above may differ, because the archive does
      // not keep the original header.
      EXPECT_TRUE(std::equal(back.begin() + 128, back.end(), original.begin() + 128)) << name;
    }
  }
  // Slots follow the order in which threads took the lock, so compare as a set.
  std::string listed = Run({"list", P("t.ba2")}).Out;
  // A listed line is the stored name, a tab and the size. The size counts the whole DDS file
  // including its header, so it equals the size of the input and of the extracted file.
  const std::string sky = "textures\\a\\sky.dds\t" + std::to_string(dxt1.size()) + "\n";
  const std::string rock = "textures\\b\\Rock.DDS\t" + std::to_string(dxt5.size()) + "\n";
  EXPECT_TRUE(listed == sky + rock || listed == rock + sky) << listed;

  // Added only now, since this one file makes a texture pack of the folder fail. The two good
  // textures beside it do not save the archive: neither it nor a temporary file may remain.
  test::WriteFileBytes(Path("in/textures/readme.txt"), test::ToBytes("not a texture"));
  const RunResult refused = Run({"pack", P("in"), P("u.ba2"), "--format", "fo4dds"});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err, "vesk-archive: error: Only .dds files can go into a texture archive: " +
                             P("in/textures/readme.txt") + "\n");
  EXPECT_FALSE(fs::exists(Path("u.ba2")));
  EXPECT_EQ(test::TemporaryFilesFor(Path("u.ba2")), std::vector<fs::path>{});
}

TEST_F(CliTest, ListAndInfoDescribeTheArchive) {
  // Written with a capital M and with b before a, so the listings below show that the fo3 and
  // morrowind archives hold lower-case names in an order of their own.
  test::WriteFileBytes(Path("in/Meshes/b.nif"), test::MakeBytes(100, 1));
  test::WriteFileBytes(Path("in/Meshes/a.nif"), test::MakeBytes(5, 2));
  ASSERT_EQ(Run({"pack", P("in"), P("a.bsa"), "--format", "fo3", "--compress"}).Code, 0);
  const RunResult list = Run({"list", P("a.bsa")});
  EXPECT_EQ(list.Code, 0);
  // The archive is compressed, yet the sizes are 5 and 100, the lengths of the input files.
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
  // The version is a little-endian 32-bit number after the 4-byte magic, so byte 4 is its lowest
  // byte. Changing it alone yields 8 as long as the three bytes above it are zero, which the check
  // for "Version: 8" confirms.
  ba2[4] = 8;
  test::WriteFileBytes(Path("g.ba2"), ba2);
  EXPECT_NE(
      Run({"info", P("g.ba2")}).Out.find("Kind: baFO4\nFormat: Fallout 4 General\nVersion: 8\n"),
      std::string::npos);
  ASSERT_EQ(Run({"extract", P("g.ba2"), P("out")}).Code, 0);
  // On a case-sensitive file system this path also requires the fo4 archive to have kept the
  // capital M that the other two kinds drop.
  EXPECT_EQ(test::ReadFileBytes(Path("out/Meshes/b.nif")), test::MakeBytes(100, 1));
}

TEST_F(CliTest, ExtractRefusesNamesThatLeaveTheFolder) {
  const std::vector<std::string> hostile = {
      "..\\evil.txt",        "c:\\x.txt",         "\\abs.txt",    "a\\\\b.txt",
      "sub\\..\\..\\up.txt", "a/../../slash.txt", "dot\\.\\d.txt"};
  // One harmless name shows that refusing the others does not stop the extraction.
  std::map<std::string, Bytes> files = {{"good\\ok.txt", test::ToBytes("payload")}};
  for (const auto& name : hostile) files[name] = test::ToBytes("payload");
  test::WriteArchiveWithForeignNames(P("evil.bsa"), files);
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    // The output folder sits two levels down so that a file escaping by one step lands in deep/er,
    // still inside the tree compared below.
    fs::create_directories(Path("deep/er"));
    const RunResult result =
        Run({"extract", P("evil.bsa"), P("deep/er/out"), "--threads", threads});
    EXPECT_NE(result.Code, 0);
    // Messages are searched for one by one, so the order in which two threads report them does not
    // matter.
    for (const auto& name : hostile)
      EXPECT_NE(result.Err.find("vesk-archive: error: Refused to extract a file whose path leaves "
                                "the output folder: " +
                                name + "\n"),
                std::string::npos)
          << name;
    // Seven hostile names and one good one make 8; the summary has to count each refusal once.
    EXPECT_NE(result.Err.find("vesk-archive: error: 7 of 8 files were not extracted\n"),
              std::string::npos);
    // The whole tree is compared, not just the good file, so a stray file beside the output folder
    // fails too.
    EXPECT_EQ(FilesBelow(Path("deep")),
              (std::map<std::string, Bytes>{{"er/out/good/ok.txt", test::ToBytes("payload")}}));
    fs::remove_all(Path("deep"));
  }
}

// The names in the archive are harmless here; the danger is in the folder on disk, where links
// already lead elsewhere. A check of the names alone would let both writes through.
TEST_F(CliTest, ExtractNeverWritesThroughALinkInsideTheFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "MinGW's standard library cannot create symbolic links";
#endif
  std::vector<std::string> names = {"linked\\evil.txt", "meshes\\bait.nif", "meshes\\ok.nif"};
  {
    // The block ends the archive object before the program opens the file it saved.
    TBSArchive archive;
    archive.CreateArchive(P("links.bsa"), baSSE, names);
    for (const auto& name : names) archive.AddFile(name, test::ToBytes("payload"));
    archive.Save();
  }
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    test::WriteFileBytes(Path("outside/victim.nif"), test::ToBytes("keep"));
    fs::create_directories(Path("out/meshes"));
    // Two kinds of link are needed: this one stands in for a folder on the way to the file, the
    // next one for the file itself. A check of only the parent folders would miss the second.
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
    // Catches both ways of writing through: linked\evil.txt would add a file here, and
    // meshes\bait.nif would replace "keep".
    EXPECT_EQ(FilesBelow(Path("outside")),
              (std::map<std::string, Bytes>{{"victim.nif", test::ToBytes("keep")}}));
    EXPECT_EQ(test::ReadFileBytes(Path("out/meshes/ok.nif")), test::ToBytes("payload"));
    // remove_all deletes links without following them, so the target folder has to be removed
    // separately before the next round sets both up again.
    fs::remove_all(Path("out"));
    fs::remove_all(Path("outside"));
  }
}

TEST_F(CliTest, BadInputFailsWithOneErrorLine) {
  // Two kinds of damage: this file is long enough to read a signature that matches no format,
  // while the next has 3 bytes and ends before a 4-byte signature is complete.
  test::WriteFileBytes(Path("garbage.bsa"), test::ToBytes("not an archive at all"));
  test::WriteFileBytes(Path("three.bsa"), test::ToBytes("BSA"));
  const std::pair<std::string, std::string> damaged[] = {
      {P("garbage.bsa"), "Unknown archive format"}, {P("three.bsa"), "Stream read error"}};
  for (const auto& [archive, message] : damaged)
    for (const std::vector<std::string>& args : {std::vector<std::string>{"info", archive},
                                                 {"list", archive},
                                                 {"extract", archive, P("out")}}) {
      const RunResult result = Run(args);
      EXPECT_EQ(result.Code, 1) << args.front();
      // Full equality also rules out a second line, such as a usage text or a summary after the
      // error.
      EXPECT_EQ(result.Err,
                "vesk-archive: error: " + archive + ": " + message + "\n");  // all of it
      EXPECT_EQ(result.Out, "");
    }
  const RunResult missing = Run({"list", P("missing.bsa")});
  EXPECT_EQ(missing.Code, 1);
  // rfind with position 0 matches only at the start of the text. The system's reason follows the
  // name and differs between platforms, so it is left out.
  EXPECT_EQ(
      missing.Err.rfind("vesk-archive: error: Cannot open file \"" + P("missing.bsa") + "\"", 0),
      0u);  // names the file once
  EXPECT_EQ(std::count(missing.Err.begin(), missing.Err.end(), '\n'), 1);
  // For wrong arguments only failure is required, not a particular status or text.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"extract", P("garbage.bsa"), P("out"), "--threads", "0"},
        {"pack", P("in"), P("a.bsa"), "--format", "nonsense"},
        {"list"},
        {}}) {
    EXPECT_NE(Run(args).Code, 0);
  }
}

// BA2 records follow the order in which threads added the files.
std::string SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the line break, so it is put back; the result can then be compared with text
  // written as whole lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const std::string& line : lines) sorted += line;
  return sorted;
}

// Packing the same folder again gives the same archive: the output (and a temporary file left by
// an interrupted run) is never packed into itself, however its path is spelled.
TEST_F(CliTest, PackingAgainLeavesOutTheArchiveItWrites) {
  struct Case {
    std::string archive;
    std::string format;
    std::string skipped;  // the listed path reported on the second run, or none
    bool staleTemporary = false;
  };
  // In order: output at the top of the packed folder, in a subfolder, under a roundabout path that
  // the report must give in its plain form, outside the folder with nothing to skip, and outside
  // but reachable through a link within.
  const Case cases[] = {
      {P("mod/out.bsa"), "fo3", P("mod/out.bsa"), true},
      {P("mod/meshes/out.ba2"), "fo4", P("mod/meshes/out.ba2")},
      {P("mod/../mod/./x.bsa"), "sse", P("mod/x.bsa")},
      {P("elsewhere/plain.bsa"), "fo3", ""},
#ifndef _WIN32  // MinGW's standard library cannot create symbolic links
      {P("elsewhere/linked.bsa"), "oblivion", P("mod/textures/link.bsa")},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    fs::remove_all(Path("mod"));
    fs::remove_all(Path("elsewhere"));
    fs::create_directories(Path("elsewhere"));
    test::WriteFileBytes(Path("mod/meshes/a.nif"), test::MakeBytes(3000, 1));
    test::WriteFileBytes(Path("mod/textures/b.dds"), test::MakeBytes(200, 2));
    test::WriteFileBytes(Path("mod/scripts/c.pex"), test::MakeBytes(10, 3));
#ifndef _WIN32
    // The link is there in every case, but leads to a file only after the oblivion case has packed
    // once. Until then it dangles, and the first run must neither count it nor complain about it.
    fs::create_symlink(Path("elsewhere/linked.bsa"), Path("mod/textures/link.bsa"));
#endif
    const std::vector<std::string> pack = {"pack", P("mod"), c.archive, "--format", c.format};

    const RunResult first = Run(pack);
    ASSERT_EQ(first.Code, 0) << first.Err;
    EXPECT_EQ(first.Err, "");
    EXPECT_EQ(first.Out.rfind("Packed 3 files: ", 0), 0u) << first.Out;
    // Kept as the yardstick: if the second run packed the archive into itself, its listing would
    // have a line more.
    const std::string listed = SortedLines(Run({"list", c.archive}).Out);

    std::string skippedLines;
    if (!c.skipped.empty())
      skippedLines = "Skipped the output archive inside the packed folder: " + c.skipped + "\n";
    // Holds the temporary files expected after the second run: none, or just the planted one.
    std::vector<fs::path> staleTemporaries;
    if (c.staleTemporary) {
      // Shaped like the program's own temporary name, the archive path plus a tag and .tmp, so
      // that the second run recognises it. Its report is expected after the archive's own.
      staleTemporaries.push_back(c.archive + ".0123abcd.tmp");
      test::WriteFileBytes(staleTemporaries[0], test::ToBytes("left by an interrupted run"));
      skippedLines += "Skipped the output archive inside the packed folder: " + c.skipped +
                      ".0123abcd.tmp\n";
    }
    const RunResult second = Run(pack);
    ASSERT_EQ(second.Code, 0) << second.Err;
    // The full text is compared, so cases with nothing to skip must print nothing.
    EXPECT_EQ(second.Err, skippedLines);
    EXPECT_EQ(second.Out.rfind("Packed 3 files: ", 0), 0u) << second.Out;
    EXPECT_EQ(SortedLines(Run({"list", c.archive}).Out), listed);
    // Another run's file is left alone: the run may still be going.
    EXPECT_EQ(test::TemporaryFilesFor(c.archive), staleTemporaries);
  }
}

// The folder may be given as ".", with a trailing separator, or by a path through "..": the
// stored names are the same, and the count reads right for one file.
TEST_F(CliTest, EverySpellingOfTheFolderStoresTheSameNames) {
  test::WriteFileBytes(Path("in/meshes/a.nif"), test::MakeBytes(100, 1));
  test::WriteFileBytes(Path("in/b/c.pex"), test::MakeBytes(7, 2));
  const std::string expected = "b\\c.pex\t7\nmeshes\\a.nif\t100\n";
  struct Case {
    fs::path workingFolder;
    std::string folder;
  };
  // Each pair of working folder and argument leads to the same folder "in"; for example ".." from
  // in/meshes. Prefixes such as "./" or "in/" must not end up in the stored names.
  const Case cases[] = {
      {Path("in"), "."},      {Path("in"), "./"},      {Path("in/meshes"), ".."},
      {Dir(), "in"},          {Dir(), "in/"},          {Dir(), "./in/../in"},
      {Dir(), P("in") + "/"}, {Dir(), P("in") + "//"}, {Path("in/b"), P("in/b/..")},
  };
  for (const Case& c : cases)
    for (const char* format : {"fo3", "fo4", "morrowind"}) {
      SCOPED_TRACE(c.workingFolder.string() + " " + c.folder + " " + format);
      // The archive is given by its full path, so the working folder affects only how the packed
      // folder is found.
      const RunResult packed =
          RunIn(c.workingFolder, {"pack", c.folder, P("a.bsa"), "--format", format});
      ASSERT_EQ(packed.Code, 0) << packed.Err;
      EXPECT_EQ(packed.Out.rfind("Packed 2 files: ", 0), 0u) << packed.Out;
      EXPECT_EQ(SortedLines(Run({"list", P("a.bsa")}).Out), expected);
    }

  // A single file checks the wording "1 file" instead of "1 files", with the input size of 5
  // bytes.
  test::WriteFileBytes(Path("one/meshes/a.nif"), test::MakeBytes(5, 1));
  const RunResult one = Run({"pack", P("one"), P("one.bsa"), "--format", "fo3"});
  EXPECT_EQ(one.Out.rfind("Packed 1 file: 5 bytes in, ", 0), 0u) << one.Out;
}

TEST_F(CliTest, MoreThreadsThanCoresAreAcceptedQuietly) {
  // With 20 files, 256 threads also outnumber the work, so many of them find nothing to do.
  for (int i = 0; i < 20; ++i)
    test::WriteFileBytes(Path("in/meshes/f" + std::to_string(i) + ".nif"),
                         test::MakeBytes(5000, i));
  const RunResult packed =
      Run({"pack", P("in"), P("a.bsa"), "--format", "sse", "--compress", "--threads", "256"});
  EXPECT_EQ(packed.Code, 0);
  EXPECT_EQ(packed.Err, "");
  const RunResult extracted = Run({"extract", P("a.bsa"), P("out"), "--threads", "256"});
  EXPECT_EQ(extracted.Code, 0);
  EXPECT_EQ(extracted.Err, "");
  EXPECT_EQ(FilesBelow(Path("out")), FilesBelow(Path("in")));
}

TEST_F(CliTest, HelpShowsTheKindsAndTheThreadDefault) {
  // Asked of the library at run time because the number depends on the machine; the program runs
  // on the same one and must print the same figure.
  const std::string cores = std::to_string(tbb::info::default_concurrency());
  const std::string pack = Run({"pack", "--help"}).Out;
  EXPECT_NE(
      pack.find("--format KIND REQUIRED      Archive kind: morrowind, oblivion, fo3, sse, fo4, "
                "fo4dds\n"),
      std::string::npos)
      << pack;
  EXPECT_EQ(pack.find("->"), std::string::npos) << pack;
  for (const char* command : {"pack", "extract"}) {
    const std::string help = Run({command, "--help"}).Out;
    EXPECT_NE(help.find("(default: the number of cores, " + cores + " here"), std::string::npos)
        << help;
  }
}

// The version comes from the project's one version number, the same the window's log shows.
TEST_F(CliTest, VersionIsTheProjectsVersion) {
  const RunResult version = Run({"--version"});
  EXPECT_EQ(version.Code, 0);
  EXPECT_EQ(version.Out, std::string("vesk-archive ") + VESK_VERSION_STRING + "\n");
  EXPECT_EQ(version.Err, "");
  EXPECT_NE(Run({}).Code, 0) << "a command is still required without --version";
}

TEST_F(CliTest, ProgressBarsShowOnATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "No pseudo-terminal to give the program on Windows";
#else
  for (int i = 0; i < 3; ++i)
    test::WriteFileBytes(Path("in/meshes/f" + std::to_string(i) + ".nif"), test::MakeBytes(100, i));
  const std::string packed = RunOnTerminal({"pack", P("in"), P("a.bsa"), "--format", "fo3"});
  // A terminal turns each "\n" into "\r\n", hence the pair here. The leading "\r" redraws the bar
  // in place, and the finished bar must end its line before the summary starts, or the two would
  // run together.
  EXPECT_NE(packed.find("\r[##############################] 100% Packed 3 of 3 files\r\nPacked 3 "
                        "files: "),
            std::string::npos)
      << packed;
  const std::string extracted = RunOnTerminal({"extract", P("a.bsa"), P("out")});
  EXPECT_NE(extracted.find("] 100% Extracted 3 of 3 files\r\n"), std::string::npos) << extracted;
  EXPECT_EQ(FilesBelow(Path("out")), FilesBelow(Path("in")));
#endif
}

// A refusal that concerns one input file names it, whatever layer refused it, and leaves no
// archive behind.
TEST_F(CliTest, PackRefusalsNameTheFile) {
  // An empty four-character code with a bit count describes uncompressed pixels, here 24 bits
  // each.
  const test::DDSFields rgb24 = {.Width = 16, .Height = 16, .FourCC = "", .BitCount = 24};
  struct Case {
    std::string file;
    test::Bytes contents;
    std::string format;
    std::string error;  // after "vesk-archive: error: "
  };
  // The three files fail at different points: a readable header with an unsupported pixel layout,
  // contents that are no DDS at all, and a wrong extension. The first is named by its path in the
  // archive, the others by their path on disk.
  const Case cases[] = {
      {"textures/a/sky.dds", test::MakeTexture(rgb24, 24), "fo4dds",
       "textures\\a\\sky.dds: 24-bit RGB (masks 00FF0000 0000FF00 000000FF) has no texture-archive "
       "format; save it as 32-bit BGRA or BGRX, or block-compressed"},
      {"textures/a/bad.dds", test::ToBytes("no texture"), "fo4dds",
       "Not a valid DDS file: " + P("in/textures/a/bad.dds")},
      {"textures/a/notes.txt", test::ToBytes("no texture"), "fo4dds",
       "Only .dds files can go into a texture archive: " + P("in/textures/a/notes.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The bad file of the previous case would otherwise be packed again and could be the one
    // reported.
    fs::remove_all(Path("in"));
    // A valid texture goes along, so the refusal has to end a pack that also has acceptable input.
    test::WriteFileBytes(Path("in/textures/good.dds"), test::MakeTexture({}, 4));
    test::WriteFileBytes(Path("in") / c.file, c.contents);
    const RunResult result = Run({"pack", P("in"), P("a.ba2"), "--format", c.format});
    EXPECT_EQ(result.Code, 1);
    EXPECT_EQ(result.Err, "vesk-archive: error: " + c.error + "\n");
    EXPECT_FALSE(fs::exists(Path("a.ba2")));
    EXPECT_EQ(test::TemporaryFilesFor(Path("a.ba2")), std::vector<fs::path>{});
  }
}

#ifdef _WIN32
// Files another program holds open without sharing cannot be read.
class TUnreadableFiles {
 public:
  // Share mode 0 makes other opens of the file fail for as long as the handle stays open, so the
  // handles are kept until the object is destroyed.
  explicit TUnreadableFiles(const std::vector<fs::path>& paths) {
    for (const fs::path& path : paths)
      fHandles.push_back(
          CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  }
  ~TUnreadableFiles() {
    for (HANDLE handle : fHandles) CloseHandle(handle);
  }
  // A copy would close the same handles a second time.
  TUnreadableFiles(const TUnreadableFiles&) = delete;
  TUnreadableFiles& operator=(const TUnreadableFiles&) = delete;
  test::TProgramOptions Options() const { return {}; }
  // Windows words its messages in the system's language, so the expected text is fetched at run
  // time rather than written out.
  static std::string Reason() { return platform::SystemErrorMessage(ERROR_SHARING_VIOLATION); }

 private:
  std::vector<HANDLE> fHandles;
};
#else
// Files without any permission; root reads every file, so the program then runs as an
// unprivileged user.
class TUnreadableFiles {
 public:
  // The permissions need not be restored for cleaning up: on POSIX, deleting a file takes write
  // access to its folder, not to the file.
  explicit TUnreadableFiles(const std::vector<fs::path>& paths) {
    for (const fs::path& path : paths) fs::permissions(path, fs::perms::none);
  }
  // Gives the options the program must run with for the files to be unreadable to it. An ordinary
  // user needs none; for root, setpriv changes user and group and drops the extra groups before
  // starting the program.
  test::TProgramOptions Options() const {
    if (geteuid() != 0) return {};
    return {.Wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}};
  }
  static std::string Reason() { return "Permission denied"; }
};
#endif

TEST_F(CliTest, PackNamesAFileThatCannotBeRead) {
  test::WriteFileBytes(Path("in/meshes/a.nif"), test::MakeBytes(10, 1));
  test::WriteFileBytes(Path("in/meshes/locked.nif"), test::MakeBytes(10, 2));
  test::WriteFileBytes(Path("tex/textures/locked.dds"), test::MakeTexture({}, 4));
  fs::create_directories(Path("out"));
  // The program may run as another user than the one who made this folder. Without write access
  // for all it would fail on creating the archive, not on reading the locked file.
  fs::permissions(Path("out"), fs::perms::all);
  // Must come after the files are written, and has to stay alive until both runs are over, since
  // on Windows its destructor makes the files readable again.
  const TUnreadableFiles unreadable(
      {Path("in/meshes/locked.nif"), Path("tex/textures/locked.dds")});
  // Packing starts at in/meshes, so the name in the archive is just "locked.nif"; the message
  // gives that and the path on disk.
  const RunResult meshes =
      Run({"pack", P("in/meshes"), P("out/a.bsa"), "--format", "morrowind"}, unreadable.Options());
  EXPECT_EQ(meshes.Code, 1);
  EXPECT_EQ(meshes.Err, "vesk-archive: error: locked.nif: Cannot open file \"" +
                            P("in/meshes/locked.nif") + "\". " + unreadable.Reason() + "\n");
  const RunResult textures =
      Run({"pack", P("tex"), P("out/t.ba2"), "--format", "fo4dds"}, unreadable.Options());
  EXPECT_EQ(textures.Code, 1);
  EXPECT_EQ(textures.Err, "vesk-archive: error: Cannot open file \"" +
                              P("tex/textures/locked.dds") + "\". " + unreadable.Reason() + "\n");
  // An empty folder proves that neither an archive nor a temporary file of either run remains.
  EXPECT_TRUE(fs::is_empty(Path("out")));
}

#ifndef _WIN32
// The disk of the full-disk tests has room for 1 MB: the big mesh does not fit, the small one does.
constexpr std::uint64_t kDiskRoom = 1'000'000;
// The same size and seed give the same bytes on every call, so this serves both as input and as
// the expected result.
Bytes SmallMesh() {
  return test::MakeBytes(1'000, 2);
}
void WriteMeshesForAFullDisk(const fs::path& in) {
  // Noise, so compression cannot bring 3,000,000 bytes below the limit of 1,000,000 and the
  // failure also occurs in compressed runs.
  test::WriteFileBytes(in / "meshes/big.nif", test::MakeBytes(3'000'000, 1, false));
  test::WriteFileBytes(in / "meshes/small.nif", SmallMesh());
}
#endif

// The disk fills up while the archive is written: the message names the archive and gives the
// system's reason, no archive or temporary file is left, and an earlier archive stays as it was.
TEST_F(CliTest, PackOnAFullDiskKeepsTheEarlierArchive) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no per-process file size limit to stand in for a full disk";
#else
  WriteMeshesForAFullDisk(Path("in"));
  const Bytes earlier = test::ToBytes("an archive from an earlier run");
  // Written once before the loop: all four runs have to leave it intact.
  test::WriteFileBytes(Path("out.bsa"), earlier);
  for (const char* threads : {"1", "2"})
    for (const bool compress : {false, true}) {
      SCOPED_TRACE(testing::Message() << "threads " << threads << " compress " << compress);
      std::vector<std::string> args = {"pack", P("in"),     P("out.bsa"), "--format",
                                       "sse",  "--threads", threads};
      if (compress) args.push_back("--compress");
      // The limit goes to the program being run, not to this process, which still writes and reads
      // files freely.
      const RunResult result = Run(args, {.FileSizeLimit = kDiskRoom});
      EXPECT_EQ(result.Code, 1);
      // The message names the archive the user asked for, although the data was going to a
      // temporary file.
      EXPECT_EQ(result.Err, "vesk-archive: error: Cannot write file \"" + P("out.bsa") +
                                "\". File too large\n");
      EXPECT_EQ(test::ReadFileBytes(Path("out.bsa")), earlier);
      EXPECT_EQ(test::TemporaryFilesFor(Path("out.bsa")), std::vector<fs::path>{});
    }
#endif
}

// A file that does not fit leaves nothing new behind: an earlier file of its name stays, and no
// temporary file is left; the others are extracted.
TEST_F(CliTest, ExtractOnAFullDiskLeavesNoPartialFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no per-process file size limit to stand in for a full disk";
#else
  WriteMeshesForAFullDisk(Path("in"));
  const Bytes earlier = test::ToBytes("extracted earlier");
  for (const char* format : {"fo4", "sse"}) {  // copied as stored; decoded
    SCOPED_TRACE(format);
    // Packed without a limit, so only the extraction meets the full disk.
    ASSERT_EQ(Run({"pack", P("in"), P("a.archive"), "--format", format, "--compress"}).Code, 0);
    fs::remove_all(Path("out"));
    test::WriteFileBytes(Path("out/meshes/big.nif"), earlier);
    const RunResult result =
        Run({"extract", P("a.archive"), P("out")}, {.FileSizeLimit = kDiskRoom});
    EXPECT_EQ(result.Code, 1);
    EXPECT_EQ(result.Err,
              "vesk-archive: error: Cannot extract meshes\\big.nif: Cannot write file \"" +
                  (Path("out") / "meshes" / "big.nif").string() +
                  "\". File too large\n"
                  "vesk-archive: error: 1 of 2 files were not extracted\n");
    // Exactly two files: the old big.nif, and small.nif as proof that the run went on after the
    // failure. A leftover temporary file would show up as a third.
    EXPECT_EQ(FilesBelow(Path("out")),
              (std::map<std::string, Bytes>{{"meshes/big.nif", earlier},
                                            {"meshes/small.nif", SmallMesh()}}));
  }
#endif
}

// Ctrl-C, a request to end or a closed terminal while a large file is packed: the unfinished
// archive is removed, one line says so, and the status is 128 + the signal.
TEST_F(CliTest, InterruptedPackLeavesNothingBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "Signals are POSIX; Windows sends console control events, which a test without a "
                  "console cannot send";
#else
  fs::create_directories(Path("in/meshes"));
  { std::ofstream(Path("in/meshes/huge.nif")); }
  fs::resize_file(Path("in/meshes/huge.nif"), 4'000'000'000);  // sparse: takes no room
  // SIGHUP: the terminal the run was started from was closed.
  for (const auto& [signal, status] :
       {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}}) {
    SCOPED_TRACE(signal);
    // Started by hand because the signal has to be sent while the program is still running, and
    // Run gives its result only after the end.
    const pid_t child = fork();
    if (child == 0) {
      // Mode "w" empties the file, so each round reads only its own message.
      freopen(P("stderr.txt").c_str(), "w", stderr);
      execl(VESK_ARCHIVE_EXE, VESK_ARCHIVE_EXE, "pack", P("in").c_str(), P("out.ba2").c_str(),
            "--format", "fo4", static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit leaves without running the test process's exit handlers
      // or flushing its copied buffers a second time, and 127 matches none of the expected
      // statuses.
      _exit(127);
    }
    // The temporary archive appears as soon as packing starts; copying 4 GB takes far longer.
    const fs::path archive = Path("out.ba2");
    // Looks every 5 ms and gives up after 60,000 ms of waiting, which is 12,000 looks. A signal
    // sent before the file exists would not test its removal.
    for (int waited = 0; test::TemporaryFilesFor(archive).empty() && waited < 60'000; waited += 5)
      usleep(5'000);
    ASSERT_EQ(test::TemporaryFilesFor(archive).size(), 1u);
    kill(child, signal);
    int wait = 0;
    ASSERT_EQ(waitpid(child, &wait, 0), child);
    // Has to hold before WEXITSTATUS means anything. It also shows that the program handled the
    // signal and exited by itself; a process killed by the signal would fail here.
    ASSERT_TRUE(WIFEXITED(wait));
    EXPECT_EQ(WEXITSTATUS(wait), status);
    EXPECT_EQ(ReadText(Path("stderr.txt")),
              "vesk-archive: interrupted; the unfinished archive or file was removed\n");
    EXPECT_EQ(test::TemporaryFilesFor(archive), std::vector<fs::path>{});
    EXPECT_FALSE(fs::exists(archive));
  }
#endif
}

}  // namespace
}  // namespace vesk
