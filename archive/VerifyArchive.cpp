#include "archive/VerifyArchive.h"

#include <algorithm>

#include "archive/Codecs.h"
#include "archive/DDS.h"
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

// The bytes of mip levels first to last as packing cuts them: each level a quarter of the one
// above it.
std::uint64_t MipBytes(std::uint64_t topMip, unsigned first, unsigned last) {
  std::uint64_t bytes = 0;
  for (unsigned mip = first; mip <= last && mip < 32; ++mip) bytes += topMip >> (2 * mip);
  return bytes;
}

std::string MipLevels(unsigned first, unsigned last) {
  return first == last ? "mip level " + std::to_string(first)
                       : "mip levels " + std::to_string(first) + " to " + std::to_string(last);
}

// Why a chunk's size does not fit the mip levels it covers, or empty. Every chunk but the last
// holds exactly its levels; the last holds the rest of the file, at least its first level.
std::string ChunkSizeProblem(const TBSTexChunkRec& chunk, std::size_t index, bool last,
                             std::uint64_t topMip) {
  const unsigned lastCounted = last ? chunk.StartMip : chunk.EndMip;
  const std::uint64_t needed = MipBytes(topMip, chunk.StartMip, lastCounted);
  if (last ? chunk.Size >= needed : chunk.Size == needed) return {};
  return "chunk " + std::to_string(index) + " holds " + std::to_string(chunk.Size) +
         " bytes, but " + MipLevels(chunk.StartMip, lastCounted) + (last ? " alone" : "") +
         (chunk.StartMip == lastCounted ? " is " : " are ") + std::to_string(needed) + " bytes";
}

// Chunks cover the mip levels in order, from the top one to the last, each sized as packing cuts
// the levels. Extraction rebuilds a file from them whatever they say, so only this finds a chunk
// record whose size was damaged while its data is stored raw.
std::string TextureProblem(const TBSFileFO4& record) {
  const auto& chunks = record.TexChunks;
  if (chunks.empty()) return "texture has no chunks";
  const unsigned mips = std::max<unsigned>(record.NumMips, 1);
  const unsigned bits = BitsPerPixel(record.DXGIFormat);
  const std::uint64_t topMip = std::uint64_t{record.Width} * record.Height * bits / 8;
  unsigned nextMip = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const TBSTexChunkRec& chunk = chunks[i];
    const bool last = i + 1 == chunks.size();
    if (chunk.StartMip != nextMip || chunk.EndMip < chunk.StartMip || chunk.EndMip >= mips)
      return "chunk " + std::to_string(i) + " covers mip levels " + std::to_string(chunk.StartMip) +
             " to " + std::to_string(chunk.EndMip) + ", expected from " + std::to_string(nextMip) +
             " within the texture's " + std::to_string(mips);
    nextMip = chunk.EndMip + 1u;
    // Formats packing does not take have no size rule to check.
    std::string problem = bits == 0 ? std::string() : ChunkSizeProblem(chunk, i, last, topMip);
    if (!problem.empty()) return problem;
  }
  if (nextMip != mips)
    return "chunks end at mip level " + std::to_string(nextMip - 1) + " of the texture's " +
           std::to_string(mips);
  return {};
}

std::string DecodeProblem(TBSArchive& archive, TFileRecord record, TVerifyTarget& target) {
  try {
    archive.ExtractFileData(record, target);
  } catch (const ELZ4Mismatch& e) {
    return "lz4 data: " + e.Reason;
  } catch (const EZLibDataError& e) {
    return "zlib data: " + e.Reason;
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// What is wrong with the file's stored data; empty when it decodes whole.
std::string DataProblem(TBSArchive& archive, TFileRecord record) {
  if (const auto* texture = std::get_if<const TBSFileFO4*>(&record);
      texture != nullptr && *texture != nullptr && archive.ArchiveType() == baFO4dds) {
    std::string problem = TextureProblem(**texture);
    if (!problem.empty()) return problem;
  }
  // File after file into the same buffers, as extraction does.
  auto& target = platform::PerThread<TVerifyTarget>();
  std::string problem = DecodeProblem(archive, record, target);
  target.Trim();
  return problem;
}

}  // namespace

std::string VerifyFile(TBSArchive& aArchive, TFileRecord aFileRecord, const TTableSurvey& aSurvey) {
  std::string problem = aSurvey.Faults(aFileRecord);
  const std::string data = DataProblem(aArchive, aFileRecord);
  if (!problem.empty() && !data.empty()) problem += "; ";
  return problem + data;
}

void VerifyFiles(TBSArchive& aArchive, const TVerifyProc& aProc) {
  TTableSurvey survey;
  aArchive.SurveyTables(survey);
  aArchive.IterateFiles(
      [&](TBSArchive& archive, const std::string& name, TFileRecord record, const TBSFolderTES4*) {
        aProc(name, VerifyFile(archive, record, survey));
        return false;
      });
}

}  // namespace vesk
