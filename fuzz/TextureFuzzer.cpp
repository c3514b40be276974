// A downloaded mod's .dds file packed into a texture archive, as `vesk-archive pack --format
// fo4dds` does: its header decides chunk sizes and offsets. Any file is either refused with a
// reason, or packed into an archive that reads back whole: the record states the header's
// texture, the archive passes verification, and the extracted file is a texture with the same
// facts and the same pixel data, which packs again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/DDS.h"
#include "archive/VerifyArchive.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

bool SameTexture(const vesk::TDDSTexture& a, const vesk::TDDSTexture& b) {
  return a.Width == b.Width && a.Height == b.Height && a.NumMips == b.NumMips &&
         a.DXGIFormat == b.DXGIFormat && a.CubeMaps == b.CubeMaps;
}

std::string Facts(const vesk::TDDSTexture& t) {
  return std::to_string(t.Width) + "x" + std::to_string(t.Height) + " mips " +
         std::to_string(t.NumMips) + " format " + std::to_string(t.DXGIFormat) + " cube " +
         std::to_string(t.CubeMaps);
}

// Packs the file the way the command-line tool does; the refusal, or empty when it packed.
std::string Pack(const fs::path& root, const fs::path& file, const fs::path& archivePath,
                 bool compress) {
  vesk::TBSArchive archive;
  archive.SetCompress(compress);
  archive.SetDDSInfoProc(vesk::GetDDSInfo);
  std::vector<std::string> names = {file.string()};
  try {
    archive.CreateArchive(archivePath.string(), vesk::baFO4dds, names);
    archive.AddFile(root.string(), file.string());
    archive.Save();
  } catch (const vesk::EBSArchiveError& e) {
    return e.what();
  }
  return {};
}

void CheckArchive(const fs::path& archivePath, const vesk::TDDSTexture& packed,
                  std::span<const std::uint8_t> input) {
  using namespace vesk;
  TBSArchive archive;
  archive.LoadFromFile(archivePath.string());
  fuzz::Check(archive.FilesFO4().size() == 1, "the archive holds the one texture");
  const TBSFileFO4& record = archive.FilesFO4().front();
  const TDDSTexture stored{record.Width, record.Height, record.NumMips, record.DXGIFormat,
                           record.CubeMaps};
  fuzz::Check(SameTexture(stored, packed), "the record states the header's texture",
              Facts(stored) + " against " + Facts(packed));
  TTableSurvey survey;
  archive.SurveyTables(survey);
  const std::string problem = VerifyFile(archive, TFileRecord(&record), survey);
  fuzz::Check(problem.empty(), "the written archive verifies", problem);

  const Bytes extracted = archive.ExtractFileData(TFileRecord(&record));
  TDDSTexture back;
  try {
    back = InspectDDS(extracted, "extracted");
  } catch (const EBSArchiveError& e) {
    fuzz::Fail("the extracted texture packs again", e.what());
  }
  fuzz::Check(SameTexture(back, packed), "the extracted header states the stored texture",
              Facts(back) + " against " + Facts(packed));
  const auto pixels = std::span(extracted).subspan(back.DataOffset);
  const auto original = input.subspan(packed.DataOffset);
  fuzz::Check(pixels.size() <= original.size() &&
                  std::equal(pixels.begin(), pixels.end(), original.begin()),
              "the extracted pixel data is the file's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk;
  const fs::path root = fuzz::ScratchFolder() / "data";
  const fs::path file = root / "textures" / "t.dds";
  const fs::path archivePath = fuzz::ScratchFolder() / "t.ba2";
  fuzz::WriteBytes(file, {data, size});
  TDDSTexture texture;
  try {
    texture = InspectDDS({data, size}, "t.dds");
  } catch (const EBSArchiveError&) {
    fuzz::Check(!Pack(root, file, archivePath, false).empty(),
                "a texture refused on reading is not packed");
    return 0;
  }
  // Odd sizes are packed compressed, so both ways of storing chunks are explored.
  // A header that reads may still be refused for data too short for its mip levels.
  if (!Pack(root, file, archivePath, size % 2 == 1).empty()) return 0;
  CheckArchive(archivePath, texture, {data, size});
  return 0;
}
