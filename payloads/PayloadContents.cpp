/*
 * Builds the plugin stubs and INI fragments byte by byte. StubPlugin writes the subrecords into a
 * TWriter of their own first, because the record header in front of them carries their total size.
 * PayloadSources pairs the results with component names. Those names must match the ones TPayloads
 * looks up, and the list must have kPayloadCount entries or the generator stops.
 */
#include "payloads/PayloadContents.h"

#include <bit>
#include <initializer_list>
#include <string>

namespace vesk::payloads {
namespace {

// A plugin header record (TES4) with HEDR, CNAM, MAST and DATA and no records after it: enough
// for the game to load the archives named like the plugin.
struct TStubPlugin {
  std::uint32_t Flags;
  // Two bytes at offset 20 of the record header, after five four-byte fields.
  std::uint16_t FormVersion;
  float Version;  // HEDR
  std::string_view Author;
  std::string_view Master;
};

constexpr std::uint32_t kMaster = 0x00000001;
constexpr std::uint32_t kMasterLight = 0x00000201;
constexpr std::uint32_t kNextObjectId = 0x800;

// Version is written as its raw bits, so the build stops where float doesn't have the IEEE 754
// single format.
static_assert(std::bit_cast<std::uint32_t>(1.7f) == 0x3FD9999A);
static_assert(std::bit_cast<std::uint32_t>(0.95f) == 0x3F733333);
static_assert(std::bit_cast<std::uint32_t>(68.0f) == 0x42880000);

class TWriter {
 public:
  void Text(std::string_view text) { fBytes.insert(fBytes.end(), text.begin(), text.end()); }
  void ZeroTerminated(std::string_view text) {
    Text(text);
    fBytes.push_back(0);
  }
  // Lowest byte first whatever the machine's own order: 0x00000201 becomes 01 02 00 00.
  template <typename T>
  void Le(T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
      fBytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
  }
  // The size counts the data alone, without the six bytes of type and size. It has two bytes
  // itself, so the data must stay below 65536 bytes. HEDR's 12 bytes give the size 0C 00 and 18
  // bytes in all.
  void Subrecord(std::string_view type, const TWriter& data) {
    Text(type);
    Le(static_cast<std::uint16_t>(data.fBytes.size()));
    Append(data);
  }
  void Append(const TWriter& other) {
    fBytes.insert(fBytes.end(), other.fBytes.begin(), other.fBytes.end());
  }
  std::size_t Size() const { return fBytes.size(); }
  std::vector<std::uint8_t> Take() { return std::move(fBytes); }

 private:
  std::vector<std::uint8_t> fBytes;
};

std::vector<std::uint8_t> StubPlugin(const TStubPlugin& plugin) {
  TWriter hedr, cnam, mast, data;
  hedr.Le(std::bit_cast<std::uint32_t>(plugin.Version));
  hedr.Le(std::uint32_t{0});
  hedr.Le(kNextObjectId);
  cnam.ZeroTerminated(plugin.Author);
  mast.ZeroTerminated(plugin.Master);
  data.Le(std::uint64_t{0});

  TWriter subrecords;
  subrecords.Subrecord("HEDR", hedr);
  subrecords.Subrecord("CNAM", cnam);
  subrecords.Subrecord("MAST", mast);
  subrecords.Subrecord("DATA", data);

  TWriter record;
  record.Text("TES4");
  // The 24-byte header isn't counted. For VeskFileTES5 the subrecords take 18 + 7 + 17 + 14 = 56
  // bytes, so the file has 80. The 7 is the empty author, whose terminating zero is still written.
  record.Le(static_cast<std::uint32_t>(subrecords.Size()));
  record.Le(plugin.Flags);
  record.Le(std::uint32_t{0});  // form identifier
  record.Le(std::uint32_t{0});  // version-control information
  record.Le(plugin.FormVersion);
  record.Le(std::uint16_t{0});
  record.Append(subrecords);
  return record.Take();
}

// Lines joined by CR LF, with no line end after the last one.
std::vector<std::uint8_t> IniFragment(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) text.append(text.empty() ? "" : "\r\n").append(line);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

constexpr std::string_view kAuthor = "ostrandvale4";

}  // namespace

std::vector<TPayloadSource> PayloadSources() {
  // "VeskFile - Main.ba2" is the name TVeskGame gives the main archive of a BA2 game; a change
  // there must be made here as well.
  const auto fo4Ini =
      IniFragment({"[Archive]",
                   "sResourceStartUpArchiveList=Fallout4 - Startup.ba2, Fallout4 - Shaders.ba2, "
                   "Fallout4 - Interface.ba2, VeskFile - Main.ba2"});
  return {
      {"VeskFileTES5", StubPlugin({kMaster, 43, 1.7f, "", "Skyrim.esm"})},
      {"VeskFileSSE", StubPlugin({kMasterLight, 44, 1.7f, kAuthor, "Skyrim.esm"})},
      {"VeskFileSSEVR", StubPlugin({kMaster, 44, 1.7f, kAuthor, "Skyrim.esm"})},
      {"VeskFileFO4", StubPlugin({kMasterLight, 131, 0.95f, kAuthor, "Fallout4.esm"})},
      {"VeskCfgFO4", fo4Ini},
      {"VeskFileFO4VR", StubPlugin({kMaster, 131, 0.95f, kAuthor, "Fallout4.esm"})},
      {"VeskCfgFO4VR", fo4Ini},
      {"VeskFileFO76", StubPlugin({kMaster, 182, 68.0f, kAuthor, "SeventySix.esm"})},
      {"VeskCfgFO76", IniFragment({"[Archive]",
                                   "sResourceStartUpArchiveList = SeventySix - Interface.ba2, "
                                   "SeventySix - Localization.ba2, SeventySix - Shaders.ba2, "
                                   "SeventySix - Startup.ba2, VeskFile - Main.ba2"})},
  };
}

}  // namespace vesk::payloads
