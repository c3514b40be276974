/*
 * Checks the built-in stub plugins and ini fragments as they look on disk once saved. The plugin
 * test checks the fixed record header by offset, then walks the subrecords with a helper that
 * moves a shared position forward, so they must be read in file order: HEDR, CNAM, MAST, DATA. The
 * remaining tests compare the ini text exactly and look components up by name.
 */
#include "payloads/Payloads.h"
#include "tests/support/TestSupport.h"

namespace vesk::payloads {
namespace {

using test::Bytes;
using test::ReadU16;
using test::ReadU32;
using test::ReadU64;

class PayloadsTest : public test::TempDirTest {
 protected:
  // What the program deploys: the contents as SaveToFile writes them.
  Bytes Saved(const TFileContainer& container, std::string_view name) {
    container.SaveToFile(Path(name));
    return test::ReadFileBytes(Path(name));
  }
  const TPayloads fPayloads;
};

struct TStubCase {
  std::string Component;
  // Size of the whole file, header included. For VeskFileTES5: 24 for the header, 18 for HEDR, 7
  // for CNAM with an empty author, 17 for MAST and 14 for DATA, which makes 80.
  std::size_t Length;
  std::uint32_t Flags;
  std::uint16_t FormVersion;
  // Held as a raw 32-bit pattern, so the comparison is exact.
  std::uint32_t HedrVersionBits;
  std::string Author;
  std::string Master;
};

const std::vector<TStubCase> kStubs = {
    {"VeskFileTES5", 80, 0x001, 43, 0x3FD9999A, "", "Skyrim.esm"},
    {"VeskFileSSE", 92, 0x201, 44, 0x3FD9999A, "ostrandvale4", "Skyrim.esm"},
    {"VeskFileSSEVR", 92, 0x001, 44, 0x3FD9999A, "ostrandvale4", "Skyrim.esm"},
    {"VeskFileFO4", 94, 0x201, 131, 0x3F733333, "ostrandvale4", "Fallout4.esm"},
    {"VeskFileFO4VR", 94, 0x001, 131, 0x3F733333, "ostrandvale4", "Fallout4.esm"},
    {"VeskFileFO76", 96, 0x001, 182, 0x42880000, "ostrandvale4", "SeventySix.esm"},
};

// Reads the subrecord at pos (type, 16-bit length, data) and moves past it.
Bytes Subrecord(const Bytes& file, std::size_t& pos, std::string_view type) {
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. After a wrong
  // type, reading simply goes on.
  EXPECT_EQ(std::string(file.begin() + pos, file.begin() + pos + 4), type);
  // The length leaves out the 6 bytes of type and length before the data.
  const std::size_t length = ReadU16(file, pos + 4);
  const Bytes data(file.begin() + pos + 6, file.begin() + pos + 6 + length);
  pos += 6 + length;
  return data;
}

Bytes ZeroTerminated(const std::string& text) {
  Bytes bytes = test::ToBytes(text);
  // An empty text becomes a single zero byte, so a stub without an author still has a CNAM of
  // length 1.
  bytes.push_back(0);
  return bytes;
}

TEST_F(PayloadsTest, StubPluginsAreOneHeaderRecordByteForByte) {
  for (const TStubCase& stub : kStubs) {
    SCOPED_TRACE(stub.Component);
    const Bytes file = Saved(*fPayloads.Find(stub.Component), "VeskFile.esm");
    // Ends the test on a wrong size, before the fixed offsets below could read past the end of a
    // shorter file.
    ASSERT_EQ(file.size(), stub.Length);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "TES4");
    // The record's size field does not count its own 24-byte header: 80 - 24 = 56 for
    // VeskFileTES5.
    EXPECT_EQ(ReadU32(file, 4), stub.Length - 24);
    EXPECT_EQ(ReadU32(file, 8), stub.Flags);
    EXPECT_EQ(ReadU32(file, 12), 0u);
    EXPECT_EQ(ReadU32(file, 16), 0u);
    EXPECT_EQ(ReadU16(file, 20), stub.FormVersion);
    EXPECT_EQ(ReadU16(file, 22), 0u);

    std::size_t pos = 24;
    const Bytes hedr = Subrecord(file, pos, "HEDR");
    ASSERT_EQ(hedr.size(), 12u);
    EXPECT_EQ(ReadU32(hedr, 0), stub.HedrVersionBits);
    EXPECT_EQ(ReadU32(hedr, 4), 0u);
    EXPECT_EQ(ReadU32(hedr, 8), 0x800u);
    EXPECT_EQ(Subrecord(file, pos, "CNAM"), ZeroTerminated(stub.Author));
    EXPECT_EQ(Subrecord(file, pos, "MAST"), ZeroTerminated(stub.Master));
    const Bytes data = Subrecord(file, pos, "DATA");
    ASSERT_EQ(data.size(), 8u);
    EXPECT_EQ(ReadU64(data, 0), 0u);
    // Nothing may follow DATA.
    EXPECT_EQ(pos, file.size());
  }
}

TEST_F(PayloadsTest, IniFragmentsAreTwoLinesWithoutAFinalLineEnd) {
  const std::string fo4 =
      "[Archive]\r\nsResourceStartUpArchiveList=Fallout4 - Startup.ba2, Fallout4 - Shaders.ba2, "
      "Fallout4 - Interface.ba2, VeskFile - Main.ba2";
  const std::string fo76 =
      "[Archive]\r\nsResourceStartUpArchiveList = SeventySix - Interface.ba2, SeventySix - "
      "Localization.ba2, SeventySix - Shaders.ba2, SeventySix - Startup.ba2, VeskFile - Main.ba2";
  const std::vector<std::tuple<const TFileContainer*, std::string, std::size_t>> cases = {
      {&fPayloads.VeskCfgFO4, fo4, 132},
      {&fPayloads.VeskCfgFO4VR, fo4, 132},
      {&fPayloads.VeskCfgFO76, fo76, 171},
  };
  for (const auto& [container, text, length] : cases) {
    const Bytes file = Saved(*container, "VeskFile.ini");
    // Checked apart from the text, so that a slip in the expected string above is noticed as well.
    EXPECT_EQ(file.size(), length);
    EXPECT_EQ(file, test::ToBytes(text));
  }
}

TEST_F(PayloadsTest, ComponentsAreFoundByTheirExactNames) {
  const std::vector<std::string_view> names = TPayloads::ComponentNames();
  ASSERT_EQ(names.size(), 9u);
  for (std::string_view name : names) EXPECT_NE(fPayloads.Find(name), nullptr) << name;
  // Comparing addresses shows that Find returns the member itself and not a copy.
  EXPECT_EQ(fPayloads.Find("VeskFileTES5"), &fPayloads.VeskFileTES5);
  EXPECT_EQ(fPayloads.Find("VeskCfgFO76"), &fPayloads.VeskCfgFO76);
  // Names are matched with case, and an empty name finds nothing.
  EXPECT_EQ(fPayloads.Find("veskfiletes5"), nullptr);
  EXPECT_EQ(fPayloads.Find(""), nullptr);
}

}  // namespace
}  // namespace vesk::payloads
