#include "archive/VerifyArchive.h"

#include <algorithm>

#include "archive/Codecs.h"
#include "archive/DDS.h"
#include "archive/TableSurvey.h"
#include "platform/PerThread.h"

namespace vesk {
namespace {

// Extraction's reused buffers, with every fault extraction tolerates turned into a failure.
class TVerifyTarget final : public TExtractTarget {
 public:
  std::span<std::uint8_t> Output(std::size_t size) override { return fBuffer.Output(size); }
  std::span<std::uint8_t> Stored(std::size_t size) override { return fBuffer.Stored(size); }
  void Tolerate(std::string_view fault) override { throw EBSArchiveError(std::string(fault)); }
  void Trim() { fBuffer.Trim(); }

 private:
  TExtractBuffer fBuffer;
};

// Chunks cover the mip levels in order from the top one, and hold at least the top level's
// bytes. Extraction rebuilds a file from them whatever they say, so only this finds a chunk
// record whose size was damaged while its data is stored raw.
std::string TextureProblem(const TBSFileFO4& record) {
  const auto& chunks = record.TexChunks;
  if (chunks.empty()) return "texture has no chunks";
  const unsigned mips = std::max<unsigned>(record.NumMips, 1);
  unsigned nextMip = 0;
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const TBSTexChunkRec& chunk = chunks[i];
    if (chunk.StartMip != nextMip || chunk.EndMip < chunk.StartMip || chunk.EndMip >= mips)
      return "chunk " + std::to_string(i) + " covers mip levels " + std::to_string(chunk.StartMip) +
             " to " + std::to_string(chunk.EndMip) + ", expected from " + std::to_string(nextMip) +
             " within the texture's " + std::to_string(mips);
    nextMip = chunk.EndMip + 1u;
    bytes += chunk.Size;
  }
  const std::uint64_t topMip =
      std::uint64_t{record.Width} * record.Height * BitsPerPixel(record.DXGIFormat) / 8;
  if (bytes < topMip)
    return "chunks hold " + std::to_string(bytes) + " bytes, the top mip level alone needs " +
           std::to_string(topMip);
  return {};
}

std::string DecodeProblem(TBSArchive& archive, TFileRecord record, TVerifyTarget& target) {
  try {
    archive.ExtractFileData(record, target);
  } catch (const ELZ4Mismatch& e) {
    return "lz4 data: " + e.Reason;
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace

std::string VerifyFile(TBSArchive& aArchive, TFileRecord aFileRecord) {
  if (const auto* texture = std::get_if<const TBSFileFO4*>(&aFileRecord);
      texture != nullptr && *texture != nullptr && aArchive.ArchiveType() == baFO4dds) {
    std::string problem = TextureProblem(**texture);
    if (!problem.empty()) return problem;
  }
  // File after file into the same buffers, as extraction does.
  auto& target = platform::PerThread<TVerifyTarget>();
  std::string problem = DecodeProblem(aArchive, aFileRecord, target);
  target.Trim();
  return problem;
}

void VerifyFiles(TBSArchive& aArchive, const TVerifyProc& aProc) {
  TTableSurvey survey;
  aArchive.SurveyTables(survey);
  aArchive.IterateFiles(
      [&](TBSArchive& archive, const std::string& name, TFileRecord record, const TBSFolderTES4*) {
        std::string problem = survey.Faults(record);
        const std::string decoded = VerifyFile(archive, record);
        if (!problem.empty() && !decoded.empty()) problem += "; ";
        aProc(name, problem + decoded);
        return false;
      });
}

}  // namespace vesk
