// What build scripts and mod managers use: file lists, flag overrides, patterns, verify, JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "tests/archive/DDSFixtures.h"
#include "tests/cli/CliTestSupport.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Gives the tests a small mod folder, a way to damage one packed file, and one check for refused
// packs. All paths lie in the test's own folder.
class ScriptingTest : public CliTest {
 protected:
  // Five files in nested folders: compressible, random, tiny (stored raw even when compressing).
  void WriteMod(const fs::path& folder) {
    test::WriteFileBytes(folder / "meshes/actors/dog.nif", test::MakeBytes(30'000, 1));
    test::WriteFileBytes(folder / "meshes/actors/dog/head.nif", test::MakeBytes(8'000, 2));
    test::WriteFileBytes(folder / "sound/noise.wav", test::MakeBytes(20'000, 3, false));
    // The capital S is deliberate input: the tests below expect the archive to name this file
    // "scripts\x.pex", in lower case.
    test::WriteFileBytes(folder / "Scripts/x.pex", test::MakeBytes(31, 4));
    test::WriteFileBytes(folder / "textures/a/b.dds", test::MakeBytes(4'000, 5));
  }

  // A set drops the order of the lines, so a test using it checks which lines appear and not
  // where. Repeated lines merge into one.
  std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
  }

  // Flips a byte in the middle of a stored file's data.
  void Damage(const std::string& archivePath, const std::string& name) {
    // Zero doubles as "not found": an archive starts with its header, so no file's data can sit
    // there.
    std::int64_t middle = 0;
    {
      // The inner scope destroys the archive object before the same file is rewritten below.
      TBSArchive archive;
      archive.LoadFromFile(archivePath);
      archive.IterateFiles(
          [&](TBSArchive&, const std::string& n, TFileRecord record, const TBSFolderTES4*) {
            // std::get throws if the record is of another kind, so this helper suits just the
            // archives whose records are TBSFileTES4. The callers pass "sse" ones.
            const TBSFileTES4& file = *std::get<const TBSFileTES4*>(record);
            // The name must be given as the archive holds it, in lower case with backslashes. With
            // data at offset 1000 and a raw size of 400, the byte at 1200 is hit, well away from
            // the headers and from the neighbouring files.
            if (n == name) middle = file.Offset + file.RawSize() / 2;
            return n == name;
          });
    }
    // A fatal assertion leaves this helper but not the calling test, which then goes on with an
    // undamaged archive.
    ASSERT_NE(middle, 0) << name;
    Bytes bytes = test::ReadFileBytes(archivePath);
    // XOR with a nonzero mask changes the byte whatever it was, and the file keeps its length, so
    // the archive's offsets still hold.
    bytes[static_cast<std::size_t>(middle)] ^= 0x20;
    test::WriteFileBytes(archivePath, bytes);
  }

  // The output path is fixed: callers must pack to "a.bsa", and no earlier step of the test may
  // have created it. Besides the exact message, this checks that neither the archive nor a
  // temporary file for it remains.
  void ExpectRefused(const RunResult& run, const std::string& message) {
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, "vesk-archive: error: " + message + "\n");
    EXPECT_FALSE(fs::exists(Path("a.bsa")));
    EXPECT_EQ(test::TemporaryFilesFor(Path("a.bsa")), std::vector<fs::path>{});
  }
};

TEST_F(ScriptingTest, FilesFromPacksTheListedFilesAsAFolderOfJustThemWould) {
  WriteMod(Path("in"));
  // The list mixes a byte order mark, both line endings, both slashes, blank lines and comments.
  // The last line names dog.nif again in another spelling; packing it twice would break the
  // comparison with the folder below.
  test::WriteFileBytes(Path("list.txt"), test::ToBytes("\xEF\xBB\xBF# the release\r\n"
                                                       "\n"
                                                       "sound\\noise.wav\r\n"
                                                       "   \n"
                                                       "meshes/actors/dog.nif\n"
                                                       "  # not this one\n"
                                                       "Scripts/x.pex\n"
                                                       "meshes/./actors//dog.nif\n"));
  // This folder holds exactly the three listed files, so packing it whole gives the expected
  // archive.
  for (const char* file : {"meshes/actors/dog.nif", "sound/noise.wav", "Scripts/x.pex"})
    test::WriteFileBytes(Path("only") / file, test::ReadFileBytes(Path("in") / file));
  for (const char* format : {"morrowind", "oblivion", "fo3", "sse", "fo4"}) {
    SCOPED_TRACE(format);
    const std::vector<std::string> options = {"--format", format, "--compress", "--threads", "2"};
    std::vector<std::string> fromList = {"pack", P("in"), P("list.bsa"), "--files-from",
                                         P("list.txt")};
    // The options go at the end, so the output path stays at index 2 and the list path at index 4,
    // where they are replaced further down.
    fromList.insert(fromList.end(), options.begin(), options.end());
    std::vector<std::string> fromFolder = {"pack", P("only"), P("folder.bsa")};
    fromFolder.insert(fromFolder.end(), options.begin(), options.end());
    // The message is evaluated only on failure; it then packs a second time to get the error text.
    ASSERT_EQ(Run(fromList).Code, 0) << Run(fromList).Err;
    ASSERT_EQ(Run(fromFolder).Code, 0);
    // Comparing whole files covers names, order, flags and data at once.
    EXPECT_EQ(test::ReadFileBytes(Path("list.bsa")), test::ReadFileBytes(Path("folder.bsa")));

    // A list path of "-" reads the list from standard input. The output gets a new name, so the
    // archive from the first run can't pass for this one.
    fromList[4] = "-";
    fromList[2] = P("stdin.bsa");
    ASSERT_EQ(Run(fromList, {.StandardInput = Path("list.txt")}).Code, 0);
    EXPECT_EQ(test::ReadFileBytes(Path("stdin.bsa")), test::ReadFileBytes(Path("folder.bsa")));
  }

  // The texture joins the folder after the loop, so the archives above don't depend on it. Texture
  // archives get their own round because they need a real DDS file.
  const Bytes texture = test::MakeTexture({.Width = 64, .Height = 64, .Mips = 7}, 4, 6);
  test::WriteFileBytes(Path("in/textures/t.dds"), texture);
  test::WriteFileBytes(Path("textures-only/textures/t.dds"), texture);
  test::WriteFileBytes(Path("textures.txt"), test::ToBytes("textures\\t.dds\n"));
  ASSERT_EQ(
      Run({"pack", P("in"), P("list.ba2"), "--format", "fo4dds", "--files-from", P("textures.txt")})
          .Code,
      0);
  ASSERT_EQ(Run({"pack", P("textures-only"), P("folder.ba2"), "--format", "fo4dds"}).Code, 0);
  EXPECT_EQ(test::ReadFileBytes(Path("list.ba2")), test::ReadFileBytes(Path("folder.ba2")));
}

TEST_F(ScriptingTest, FilesFromRefusesWhatItCannotPackBeforeWriting) {
  WriteMod(Path("in"));
  // This file exists, so the cases that point to it are refused for where it lies and not because
  // it is missing.
  test::WriteFileBytes(Path("elsewhere/x.nif"), test::MakeBytes(10, 1));
#ifndef _WIN32  // MinGW's standard library cannot create symbolic links
  // By its spelling a path through this link stays inside the folder; only following the link
  // shows that it leads out.
  fs::create_directory_symlink(Path("elsewhere"), Path("in/linked"));
#endif
  // Each line is refused for its own reason. The NUL case gives its length, 21 + 1 + 15 = 37, to
  // keep the part after the NUL.
  const struct {
    std::string Line;
    std::string Message;
  } cases[] = {
      {"meshes/none.nif", "Listed file does not exist (line 2): meshes/none.nif"},
      {"../elsewhere/x.nif", "Listed file lies outside the folder (line 2): ../elsewhere/x.nif"},
      {"meshes/../../elsewhere/x.nif",
       "Listed file lies outside the folder (line 2): meshes/../../elsewhere/x.nif"},
      {P("elsewhere/x.nif"),
       "Listed file lies outside the folder (line 2): " + P("elsewhere/x.nif")},
#ifndef _WIN32
      {"linked\\x.nif", "Listed file lies outside the folder (line 2): linked\\x.nif"},
#endif
      {"meshes", "Listed path is not a file (line 2): meshes"},
      // what `find -print0` gives: the NUL would end the name on disk but not in the archive
      {std::string("meshes/actors/dog.nif\0sound/noise.wav", 37),
       "Listed name has a character Windows does not allow in names (a control character or one "
       "of <>:\"|?*) (line 2): meshes/actors/dog.nif\\x00sound/noise.wav"},
      {"Scripts/x.pex.",
       "Listed name has a part ending in a dot or a space, which Windows drops (line 2): "
       "Scripts/x.pex."},
      {"sound/aux.wav",
       "Listed name has a part Windows reserves for a device (CON, PRN, AUX, NUL, COM1-9, "
       "LPT1-9) (line 2): sound/aux.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    test::WriteFileBytes(Path("list.txt"), test::ToBytes("sound/noise.wav\n" + c.Line + "\n"));
    ExpectRefused(
        Run({"pack", P("in"), P("a.bsa"), "--format", "sse", "--files-from", P("list.txt")}),
        c.Message);
  }
  ExpectRefused(
      Run({"pack", P("in"), P("a.bsa"), "--format", "sse", "--files-from", P("missing.txt")}),
      "Cannot open the file list " + P("missing.txt"));
  // A list with nothing but comments and blanks is an error, not an empty archive, and gets the
  // message that names the folder.
  test::WriteFileBytes(Path("list.txt"), test::ToBytes("# nothing\n\n"));
  ExpectRefused(
      Run({"pack", P("in"), P("a.bsa"), "--format", "sse", "--files-from", P("list.txt")}),
      "No files to pack below " + P("in"));
}

TEST_F(ScriptingTest, FlagOverridesReplaceTheSkyrimFamilyFlags) {
  WriteMod(Path("in"));
  // The parser throws on text that is not JSON, so a failed run of the program also fails the
  // test.
  const auto info = [&](const std::string& archive) {
    return nlohmann::json::parse(Run({"info", archive, "--json"}).Out);
  };
  // The values are read as hexadecimal with or without the prefix: "1b" comes back as 0x1B, which
  // is 27.
  ASSERT_EQ(Run({"pack", P("in"), P("flags.bsa"), "--format", "fo3", "--archive-flags", "0x783",
                 "--file-flags", "1b"})
                .Code,
            0);
  EXPECT_EQ(info(P("flags.bsa"))["archiveFlags"], 0x783);
  EXPECT_EQ(info(P("flags.bsa"))["fileFlags"], 0x1B);
  // The compressed bit follows --compress, whatever the override says: the archive stays readable.
  ASSERT_EQ(Run({"pack", P("in"), P("raw.bsa"), "--format", "sse", "--archive-flags", "7"}).Code,
            0);
  // The override 7 is binary 111. Without --compress the bit 0x4 is cleared, which leaves 0x3.
  EXPECT_EQ(info(P("raw.bsa"))["archiveFlags"], 0x3);
  ASSERT_EQ(Run({"pack", P("in"), P("packed.bsa"), "--format", "oblivion", "--compress",
                 "--archive-flags", "0X103", "--file-flags", "0"})
                .Code,
            0);
  // The other direction: 0x103 lacks the bit, --compress adds it, and 0x103 + 0x4 gives 0x107. The
  // capital X in the prefix is accepted too.
  EXPECT_EQ(info(P("packed.bsa"))["archiveFlags"], 0x107);
  // Flags that disagreed with how the data is stored would make the files unreadable, so verify
  // must find all three archives whole.
  const RunResult whole = Run({"verify", P("flags.bsa"), P("raw.bsa"), P("packed.bsa")});
  EXPECT_EQ(whole.Code, 0) << whole.Out;

  for (const char* format : {"morrowind", "fo4", "fo4dds"})
    ExpectRefused(Run({"pack", P("in"), P("a.bsa"), "--format", format, "--file-flags", "1"}),
                  std::string("--file-flags applies to the Skyrim-family BSA kinds only (oblivion, "
                              "fo3, sse; the games TES5, SSE, SSEVR), not to --format ") +
                      format);
  // In turn: a letter that is no hexadecimal digit, nine digits and so more than 32 bits, no
  // digits at all, and a sign. The message must name the option and the expected notation; its
  // exact wording is left open.
  for (const char* text : {"0x1G", "123456789", "", "-1"}) {
    SCOPED_TRACE(text);
    const RunResult run =
        Run({"pack", P("in"), P("a.bsa"), "--format", "sse", "--archive-flags", text});
    EXPECT_NE(run.Code, 0);
    EXPECT_NE(run.Err.find("--archive-flags"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("hexadecimal"), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(Path("a.bsa")));
  }
}

TEST_F(ScriptingTest, PatternsChooseWhatListAndExtractTake) {
  WriteMod(Path("in"));
  ASSERT_EQ(Run({"pack", P("in"), P("a.bsa"), "--format", "sse", "--compress"}).Code, 0);
  // A single star stops at a folder boundary, so dog\head.nif is not listed. The number after the
  // tab is the unpacked size, even though the archive is compressed.
  EXPECT_EQ(Run({"list", P("a.bsa"), "meshes\\actors\\*"}).Out, "meshes\\actors\\dog.nif\t30000\n");
  // Two stars cross folders, and neither letter case nor the kind of slash matters. The lines are
  // compared as a set.
  EXPECT_EQ(Lines(Run({"list", P("a.bsa"), "MESHES/**/*.NIF"}).Out),
            (std::set<std::string>{"meshes\\actors\\dog.nif\t30000",
                                   "meshes\\actors\\dog\\head.nif\t8000"}));

  // The question mark stands for one character. Several patterns add up: a file is taken if one of
  // them matches.
  const RunResult extract =
      Run({"extract", P("a.bsa"), P("out"), "textures/**", "scripts/?.pex", "--threads", "2"});
  EXPECT_EQ(extract.Code, 0) << extract.Err;
  EXPECT_EQ(FilesBelow(Path("out")),
            (std::map<std::string, Bytes>{
                {"scripts/x.pex", test::ReadFileBytes(Path("in/Scripts/x.pex"))},
                {"textures/a/b.dds", test::ReadFileBytes(Path("in/textures/a/b.dds"))}}));

  // The first pattern does match, yet one that finds nothing fails the run before any line is
  // printed. "*.wav" finds nothing because the sound lies in a folder and a single star does not
  // reach into it.
  const RunResult typo = Run({"list", P("a.bsa"), "meshes/**", "mehses/**", "*.wav"});
  EXPECT_EQ(typo.Code, 1);
  EXPECT_EQ(typo.Out, "");
  EXPECT_EQ(typo.Err,
            "vesk-archive: error: " + P("a.bsa") + ": No file matches \"mehses/**\", \"*.wav\"\n");
  const RunResult nothing = Run({"extract", P("a.bsa"), P("out2"), "sound/*.mp3"});
  EXPECT_EQ(nothing.Code, 1);
  EXPECT_EQ(nothing.Err,
            "vesk-archive: error: " + P("a.bsa") + ": No file matches \"sound/*.mp3\"\n");
  // The patterns are checked before the output folder is made.
  EXPECT_FALSE(fs::exists(Path("out2")));
}

TEST_F(ScriptingTest, VerifyNamesEachDamagedFileAndFailsTheRun) {
  WriteMod(Path("in"));
  // The archive is overwritten in each round, so the one left for the mixed run below is the
  // compressed "fo4" one.
  for (const char* format : {"morrowind", "oblivion", "fo3", "sse", "fo4"})
    for (const char* compress : {"--share", "--compress"}) {
      SCOPED_TRACE(testing::Message() << format << compress);
      ASSERT_EQ(Run({"pack", P("in"), P("good.bsa"), "--format", format, compress}).Code, 0);
      EXPECT_EQ(Run({"verify", P("good.bsa")}).Out, P("good.bsa") + ": 5 files, 0 damaged\n");
    }
  test::WriteFileBytes(Path("t/textures/t.dds"),
                       test::MakeTexture({.Width = 512, .Height = 512, .Mips = 10}, 4, 1));
  ASSERT_EQ(Run({"pack", P("t"), P("t.ba2"), "--format", "fo4dds", "--compress"}).Code, 0);
  EXPECT_EQ(Run({"verify", P("t.ba2")}).Out, P("t.ba2") + ": 1 file, 0 damaged\n");

  ASSERT_EQ(Run({"pack", P("in"), P("bad.bsa"), "--format", "sse", "--compress"}).Code, 0);
  // The random file is used here, and the expected message comes from the LZ4 checksum over its
  // content.
  Damage(P("bad.bsa"), "sound\\noise.wav");
  test::WriteFileBytes(Path("junk.bsa"), test::ToBytes("not an archive"));
  // Two worker threads must not disturb the report: results follow the order of the arguments. The
  // file that is no archive comes last and counts as damaged, hence 2 of 3.
  const RunResult run =
      Run({"verify", P("good.bsa"), P("bad.bsa"), P("junk.bsa"), "--threads", "2"});
  EXPECT_EQ(run.Code, 1);
  // A damaged file's own line comes before its archive's summary. These lines go to standard
  // output, and the closing count goes to standard error.
  EXPECT_EQ(run.Out, P("good.bsa") + ": 5 files, 0 damaged\n" + P("bad.bsa") +
                         ": sound\\noise.wav: lz4 data: content checksum does not match\n" +
                         P("bad.bsa") + ": 5 files, 1 damaged\n" + P("junk.bsa") +
                         ": Unknown archive format\n");
  EXPECT_EQ(run.Err, "vesk-archive: error: 2 of 3 archives are damaged\n");
  // Extraction itself tells the same damage in its own words.
  EXPECT_EQ(Run({"extract", P("bad.bsa"), P("out")}).Code, 1);
}

// The documents are parsed, not compared as text: key order and spacing are free.
TEST_F(ScriptingTest, JsonCarriesTheSameFactsAsTheText) {
  WriteMod(Path("in"));
  ASSERT_EQ(Run({"pack", P("in"), P("a.bsa"), "--format", "sse", "--compress"}).Code, 0);
  // The archive is also read directly through the library, so the JSON is checked against a source
  // other than the program's own text.
  TBSArchive archive;
  archive.LoadFromFile(P("a.bsa"));

  const nlohmann::json list = nlohmann::json::parse(Run({"list", P("a.bsa"), "--json"}).Out);
  EXPECT_EQ(list["archive"], P("a.bsa"));
  std::size_t index = 0;
  archive.IterateFiles(
      [&](TBSArchive& a, const std::string& name, TFileRecord record, const TBSFolderTES4*) {
        // Entries must come in the archive's own order. at() throws if the JSON has too few, and
        // the count after the loop catches too many.
        const nlohmann::json& file = list["files"].at(index++);
        EXPECT_EQ(file["name"], name);
        EXPECT_EQ(file["size"], a.ExtractedFileSize(record));
        // A file stored raw has no packedSize key at all, rather than a zero or a null, so scripts
        // can test for the key.
        if (const auto packed = a.PackedFileSize(record))
          EXPECT_EQ(file["packedSize"], *packed) << name;
        else
          EXPECT_FALSE(file.contains("packedSize")) << name;
        // Returning false goes on to the next file.
        return false;
      });
  EXPECT_EQ(index, list["files"].size());
  nlohmann::json sounds = nlohmann::json::array();
  for (const nlohmann::json& file : list["files"]) {
    if (file["name"] == "sound\\noise.wav") sounds.push_back(file);
    // 31 bytes are stored raw, even in a compressed archive
    EXPECT_EQ(file.contains("packedSize"), file["name"] != "scripts\\x.pex") << file;
  }
  // A pattern only narrows the listing: the entry left must equal the one from the full list.
  // "**.wav" reaches into folders, unlike "*.wav".
  EXPECT_EQ(nlohmann::json::parse(Run({"list", P("a.bsa"), "--json", "**.wav"}).Out)["files"],
            sounds);

  const nlohmann::json info = nlohmann::json::parse(Run({"info", P("a.bsa"), "--json"}).Out);
  // The whole object is compared, so an added or missing key fails the test as well as a wrong
  // value.
  EXPECT_EQ(info, (nlohmann::json{{"archive", P("a.bsa")},
                                  {"kind", "baSSE"},
                                  {"format", "Skyrim Special Edition"},
                                  {"version", 105},
                                  {"archiveFlags", archive.ArchiveFlags()},
                                  {"fileFlags", archive.FileFlags()},
                                  {"files", 5}}));

  // The damage goes into a copy, so the same content is verified once whole and once with a single
  // byte changed.
  ASSERT_EQ(fs::copy_file(Path("a.bsa"), Path("b.bsa")), true);
  Damage(P("b.bsa"), "sound\\noise.wav");
  const RunResult run = Run({"verify", P("a.bsa"), P("b.bsa"), "--json", "--threads", "2"});
  EXPECT_EQ(run.Code, 1);
  const nlohmann::json verify = nlohmann::json::parse(run.Out);
  EXPECT_EQ(verify["damagedArchives"], 1);
  ASSERT_EQ(verify["archives"].size(), 2u);
  const nlohmann::json& good = verify["archives"][0];
  EXPECT_EQ(good["archive"], P("a.bsa"));
  // The key is present but null for an archive that could be read, so damage to single files is
  // told apart from an archive that fails as a whole.
  EXPECT_TRUE(good["error"].is_null());
  EXPECT_EQ(good["files"], 5);
  EXPECT_EQ(good["damaged"], 0);
  ASSERT_EQ(good["results"].size(), 5u);
  for (const nlohmann::json& file : good["results"]) EXPECT_TRUE(file["ok"]) << file;
  const nlohmann::json& bad = verify["archives"][1];
  EXPECT_EQ(bad["damaged"], 1);
  // Damage in one file must not spoil the verdict on its neighbours.
  for (const nlohmann::json& file : bad["results"])
    if (file["name"] == "sound\\noise.wav") {
      EXPECT_FALSE(file["ok"]);
      EXPECT_EQ(file["problem"], "lz4 data: content checksum does not match");
    } else {
      EXPECT_TRUE(file["ok"]) << file;
    }
}

// A texture archive's listings tell what each texture is, and how many there are of each format.
TEST_F(ScriptingTest, TextureListingsGiveEachTexturesShapeAndFormat) {
  // Ten mips are the full chain for this size: the longer side halves from 512 down to 1 in nine
  // steps.
  test::WriteFileBytes(Path("in/textures/a.dds"),
                       test::MakeTexture({.Width = 512, .Height = 256, .Mips = 10}, 4, 1));
  // No mip count is given here; the listing is expected to report 1.
  test::WriteFileBytes(Path("in/textures/b.dds"),
                       test::MakeTexture({.Width = 4, .Height = 4}, 4, 2));
  // A cube map holds six faces, each with its own chain of seven mips from 64 down to 1, so the
  // data is six chains long.
  test::WriteFileBytes(
      Path("in/textures/sky.dds"),
      test::MakeDDS(
          {.Width = 64, .Height = 64, .Mips = 7, .FourCC = "DX10", .DXGI = 99, .Cube = true},
          6 * test::MipChainSize(64, 64, 7, 8), 3));
  ASSERT_EQ(Run({"pack", P("in"), P("t.ba2"), "--format", "fo4dds"}).Code, 0);

  const nlohmann::json list = nlohmann::json::parse(Run({"list", P("t.ba2"), "--json"}).Out);
  // Keyed by name, so the order of the listing doesn't matter here.
  std::map<std::string, nlohmann::json> textures;
  for (const nlohmann::json& file : list["files"]) textures[file["name"]] = file["texture"];
  const auto facts = [](int width, int height, int mips, int format, const char* name, bool cube) {
    return nlohmann::json{{"width", width},       {"height", height},   {"mips", mips},
                          {"dxgiFormat", format}, {"formatName", name}, {"cubeMap", cube}};
  };
  EXPECT_EQ(textures,
            (std::map<std::string, nlohmann::json>{
                {"textures\\a.dds", facts(512, 256, 10, 71, "DXGI_FORMAT_BC1_UNORM", false)},
                {"textures\\b.dds", facts(4, 4, 1, 71, "DXGI_FORMAT_BC1_UNORM", false)},
                {"textures\\sky.dds", facts(64, 64, 7, 99, "DXGI_FORMAT_BC7_UNORM_SRGB", true)}}));

  const nlohmann::json info = nlohmann::json::parse(Run({"info", P("t.ba2"), "--json"}).Out);
  // Textures are counted by format, not by size: a.dds and b.dds differ in shape but share one
  // entry. JSON arrays compare in order, so BC1 must come first.
  EXPECT_EQ(
      info["textureFormats"],
      (nlohmann::json{
          {{"dxgiFormat", 71}, {"formatName", "DXGI_FORMAT_BC1_UNORM"}, {"textures", 2}},
          {{"dxgiFormat", 99}, {"formatName", "DXGI_FORMAT_BC7_UNORM_SRGB"}, {"textures", 1}}}));
  // The leading newline makes sure the first entry starts its own line, and the joined text
  // requires the two lines to be adjacent.
  const std::string text = Run({"info", P("t.ba2")}).Out;
  EXPECT_NE(text.find("\nTextures in DXGI_FORMAT_BC1_UNORM (71): 2\n"
                      "Textures in DXGI_FORMAT_BC7_UNORM_SRGB (99): 1\n"),
            std::string::npos)
      << text;
  // Other kinds have no texture facts.
  test::WriteFileBytes(Path("g/meshes/a.nif"), test::MakeBytes(10, 1));
  // The keys must be absent for a general archive, not empty or null.
  ASSERT_EQ(Run({"pack", P("g"), P("g.ba2"), "--format", "fo4"}).Code, 0);
  EXPECT_FALSE(nlohmann::json::parse(Run({"list", P("g.ba2"), "--json"}).Out)["files"][0].contains(
      "texture"));
  EXPECT_FALSE(
      nlohmann::json::parse(Run({"info", P("g.ba2"), "--json"}).Out).contains("textureFormats"));
}

}  // namespace
}  // namespace vesk
