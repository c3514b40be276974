#pragma once
// The per-kind half of the archive engine: each archive kind implements this interface in a
// file of its own; TBSArchive keeps the kind-independent protocol.
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveError.h"
#include "archive/ArchiveLock.h"
#include "archive/ArchiveState.h"
#include "archive/DDS.h"
#include "archive/Digest.h"
#include "archive/ExtractTarget.h"
#include "platform/File.h"

namespace vesk {

class TBSArchive;
class TTableSurvey;

// A part of a file that is stored on its own: the whole file, or one chunk of a texture.
struct TAddPiece {
  std::span<const std::uint8_t> Data;  // empty while the bytes are on disk (Source)
  std::optional<TDigest> Digest;       // only when sharing is on
  // An identical content was stored already when the file was prepared, so it is not packed.
  bool Stored = false;
  std::optional<std::vector<std::uint8_t>> Packed;  // the compressed form, once compressed
  // A whole file stored as it is, too large to hold: its bytes are copied from disk when written.
  const platform::TFileHandle* Source = nullptr;
  std::uint32_t SourceSize = 0;

  const TDigest* DigestPtr() const { return Digest ? &*Digest : nullptr; }
  std::uint32_t Size() const {
    return Source != nullptr ? SourceSize : static_cast<std::uint32_t>(Data.size());
  }
};

// A file on its way into the archive. Preparing it works on its own bytes only, so files can be
// prepared in parallel; committing it stores it, one file at a time.
struct TPreparedFile {
  std::string FileName;  // relative path, UTF-8
  std::span<const std::uint8_t> Data;
  std::vector<TAddPiece> Pieces;
  TDDSTexture Texture;  // texture archives only
  // Texture archives: why the texture was refused; committing takes its slot and throws this.
  std::exception_ptr Refusal;
  // Set instead of Data for a file whose bytes stay on disk until they are written; only for
  // files stored as they are, in one piece (see TArchiveFormat::CutsFiles).
  const platform::TFileHandle* Source = nullptr;
  std::uint64_t SourceSize = 0;
  // Emptied buffers that compressing fills before it takes new memory.
  std::vector<std::vector<std::uint8_t>> SpareOutputs{};

  std::uint64_t Size() const { return Source != nullptr ? SourceSize : Data.size(); }
};

// Where a file stored as it is lies in the archive.
struct TStoredRange {
  std::int64_t Offset = 0;
  std::uint64_t Length = 0;
};

class TArchiveFormat {
 public:
  TArchiveFormat(TBSArchiveType type, TMagic4 magic, std::uint32_t version, const char* formatName)
      : Type(type), Magic(magic), Version(version), FormatName(formatName) {}
  virtual ~TArchiveFormat() = default;

  const TBSArchiveType Type;
  const TMagic4 Magic;
  const std::uint32_t Version;
  const char* const FormatName;

  virtual std::uint32_t FileCount(const TArchiveState& a) const = 0;
  virtual bool SupportsArchiveFlags() const { return false; }
  // Whether a file is stored in several pieces that need its bytes in memory (textures).
  virtual bool CutsFiles() const { return false; }
  // The end of the file data that the kind's offsets can reach.
  virtual std::uint64_t DataLimit() const { return UINT64_MAX; }

  // Refuses, as Layout and adding would, stored names the kind cannot hold or the game could not
  // tell apart; reads nothing from disk.
  virtual void CheckNames(std::span<const std::string> aNames) const = 0;
  // Writing. Layout sets the header defaults, every record and fDataOffset from the list; it
  // runs before the file exists and may reorder the list.
  virtual void Layout(TBSArchive& archive, TArchiveState& a,
                      std::vector<std::string>& aFilesList) const = 0;
  // Cuts a file into the pieces stored on their own; touches nothing shared. One piece of the
  // whole file unless a kind says otherwise.
  virtual void Plan(const TArchiveState& a, TPreparedFile& file) const;
  // Compresses the pieces that are not stored already; touches nothing shared.
  virtual void Compress(const TArchiveState& a, TPreparedFile& file) const;
  // Stores a prepared file at the end of the archive, or points it at identical stored
  // contents; runs with the archive's lock held, one file at a time.
  virtual void Commit(TArchiveState& a, TPreparedFile& file) const = 0;
  // Writes the tables; the stream is closed by the caller.
  virtual void Save(TArchiveState& a) const = 0;

  // Reading: the magic and version are already read and checked.
  virtual void Load(TArchiveState& a) const;
  virtual TFileRecord FindRecord(const TArchiveState& a, std::string_view aFileName) const = 0;
  // Puts the file's bytes in `target` and returns them. Stored bytes are read at their position
  // without touching the stream's own, so any number of threads may extract at once.
  virtual std::span<const std::uint8_t> Extract(const TArchiveState& a, TFileRecord aFileRecord,
                                                TExtractTarget& target) const;
  // Where the file lies when it is stored as it is (no header rebuilt, nothing to decode), so
  // it can be copied without passing through memory whole; none otherwise.
  virtual std::optional<TStoredRange> StoredAsIs(const TArchiveState& a,
                                                 TFileRecord aFileRecord) const;
  // The length Extract would return, without decompressing. Runs under the archive's lock: it
  // may read through the stream's buffer.
  virtual std::uint64_t ExtractedSize(TArchiveState& a, TFileRecord aFileRecord) const;
  // The bytes a compressed file takes in the archive; none for a file stored raw.
  virtual std::optional<std::uint64_t> PackedSize(const TArchiveState& a,
                                                  TFileRecord aFileRecord) const;
  virtual void Iterate(TBSArchive& archive, TArchiveState& a, const TBSFileIterationProc& aProc,
                       bool parallel) const;
  // Verification: notes what the loaded tables say wrong about each file, from the tables alone.
  virtual void Survey(const TArchiveState& a, TTableSurvey& survey) const;
};

// The layout code of a kind; null for baNone and values outside the enumeration.
const TArchiveFormat* FormatOfType(TBSArchiveType aType);
// The kind a BSA or BA2 version number stands for, BA2 versions 7 and 8 included; null for an
// unknown version.
const TArchiveFormat* FormatForVersion(std::uint32_t aVersion);

// The record of the kind's own type inside a handed-in record; any other is refused.
template <typename TRecord>
const TRecord& RecordOf(TFileRecord aFileRecord) {
  const auto* record = std::get_if<const TRecord*>(&aFileRecord);
  if (record == nullptr || *record == nullptr)
    throw EBSArchiveError("File record does not belong to this archive");
  return **record;
}

// Shared failures, with the engine's messages.
[[noreturn]] void ThrowMissingFolderPart(std::string_view aFileName);
[[noreturn]] void ThrowNotInFilesTable(std::string_view aFileName);
[[noreturn]] void ThrowNoData(std::string_view aFileName);
// "Archive is damaged: <what>" for tables that cannot be what they claim.
[[noreturn]] void ThrowDamaged(std::string_view what);
// Refuses a table of `count` records of `recordSize` bytes that does not fit in what is left of
// the file, before anything is allocated for it.
void CheckTableFits(const TBaseCachedFileStream& stream, std::uint64_t count,
                    std::uint64_t recordSize, std::string_view what);
// Refuses stored data of a file that would reach past the end of the archive.
void CheckDataInFile(const TBaseCachedFileStream& stream, std::uint64_t offset, std::uint64_t size,
                     std::string_view aFileName);
enum class TCodec : std::uint8_t { cdZLib, cdLZ4 };
// Refuses an uncompressed size that `packedSize` bytes of the codec can never produce, before
// anything that large is allocated.
void CheckUnpackedSize(TCodec codec, std::uint64_t packedSize, std::uint64_t size,
                       std::string_view aFileName);
[[noreturn]] void ThrowDataPast4GiB(std::string_view aFileName);
// A file longer than a size field of 32 bits can hold.
[[noreturn]] void ThrowTooLarge(std::string_view aFileName);
// Writes a piece that is not compressed: from memory, or copied from its file on disk.
void WritePiece(TBaseCachedFileStream& stream, const TAddPiece& piece);
// Compresses with `pack` every piece of at least minSize bytes that is not stored already.
void PackPieces(TPreparedFile& file, std::size_t minSize,
                void (*pack)(std::span<const std::uint8_t>, std::vector<std::uint8_t>&, int),
                int level);
// The name's bytes in the archive code page, or an error naming the file.
std::string ToArchiveName(std::string_view aFileName);
// A part of aFileName (split off on the text, as a double-byte character may hold a "\"
// byte), in the archive code page; an error names the whole file.
std::string ToArchiveName(std::string_view aPart, std::string_view aFileName);
// The bytes a loaded name was stored as, for hashing it again; names are read from the code page,
// so they always convert back.
std::string StoredNameBytes(std::string_view aLoadedName);
// Two list entries with the same lookup key: the game would find only one of them.
[[noreturn]] void ThrowSameNameHash(std::string_view aFirst, std::string_view aSecond);

}  // namespace vesk
