#include "archive/StoredSizeBound.h"

#include "archive/Codecs.h"
#include "archive/RecordSizes.h"

namespace vesk {
namespace {

constexpr std::uint64_t kTES4CompressedPrefix = 4;  // the original size in front of the data
constexpr std::uint64_t kBA2MaxChunks = 4;
constexpr std::uint64_t kBA2NameLength = 2;

std::string_view FilePart(std::string_view name) {
  const std::size_t slash = name.rfind('\\');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::uint64_t TStoredSizeBound::Archive() const {
  if (fType == baTES3) return kTES3HeaderSize;
  if (IsSkyrimFamily(fType)) return kTES4HeaderSize;
  return static_cast<std::uint64_t>(kBA2HeaderSize);
}

std::uint64_t TStoredSizeBound::Folder(std::string_view aFolder) const {
  if (!IsSkyrimFamily(fType)) return 0;
  // The folder record, then its name with a length byte and a terminator before its files.
  return (fType == baSSE ? kSSEFolderRecordSize : kTES4FolderRecordSize) + aFolder.size() + 2;
}

// Names are counted in UTF-8, which takes at least as many bytes as any code page the archives
// store them in.
std::uint64_t TStoredSizeBound::File(std::string_view aFileName, std::uint64_t aSize) const {
  switch (fType) {
    case baTES3:
      return kTES3FileTableBytes + aFileName.size() + 1 + aSize;
    case baFO4:
      return kBA2GeneralRecordSize + kBA2NameLength + aFileName.size() + Data(aSize);
    case baFO4dds:
      // Every chunk is a stream of its own; the DDS header is not stored, so the file's size is
      // more than its chunks hold.
      return kBA2TextureRecordSize * (1 + kBA2MaxChunks) + kBA2NameLength + aFileName.size() +
             Data(aSize) + (fCompress ? kBA2MaxChunks * ZLibCompressedBound(0) : 0);
    default:
      // The file's record and name, and the whole name again when the archive embeds names.
      return kTES4FileRecordSize + FilePart(aFileName).size() + 1 + aFileName.size() + 1 +
             Data(aSize);
  }
}

std::uint64_t TStoredSizeBound::Data(std::uint64_t aSize) const {
  if (!fCompress || fType == baTES3) return aSize;
  if (fType == baFO4dds) return ZLibCompressedBound(aSize);  // every chunk, however small
  if (aSize < kMinCompressedSize) return aSize;
  if (fType == baSSE) return kTES4CompressedPrefix + LZ4CompressedBound(aSize);
  return (IsSkyrimFamily(fType) ? kTES4CompressedPrefix : 0) + ZLibCompressedBound(aSize);
}

}  // namespace vesk
