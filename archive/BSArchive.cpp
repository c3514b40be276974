/*
 * Runs the life of one archive object, either building a new archive or reading an existing one.
 * It guards the mode, picks a TArchiveFormat by type or version, and leaves the layout work to it.
 * A build goes from CreateArchive through PrepareFile and CommitFile for the added data to Save,
 * which moves the temporary file to its final name. LoadFromFile opens an archive for lookup,
 * extraction and survey. Close returns the object to its empty state and also cleans up after a
 * failed create or load.
 */
#include "archive/BSArchive.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "archive/ArchiveFormat.h"
#include "archive/ArchiveLock.h"
#include "archive/RelativeName.h"
#include "archive/TableSurvey.h"
#include "platform/File.h"
#include "platform/FileOperations.h"
#include "platform/Paths.h"
#include "platform/PerThread.h"
#include "platform/TemporaryFile.h"
#include "platform/UnfinishedFiles.h"

namespace vesk {
namespace {

// The written \0 is the fourth magic byte; the literal's own terminator makes up the five
// characters that MakeMagic takes.
constexpr TMagic4 kMagicBSA = MakeMagic("BSA\0");
constexpr TMagic4 kMagicBTDX = MakeMagic("BTDX");

std::string UnknownVersionMessage(std::uint32_t version) {
  // Room for eight hex digits and the terminator; version 105 prints as 00000069.
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", version);
  return std::string("Unknown archive version 0x") + hex;
}

}  // namespace

void CheckArchiveNames(TBSArchiveType aType, std::span<const std::string> aNames) {
  const TArchiveFormat* format = FormatOfType(aType);
  if (format == nullptr) throw EBSArchiveError("Unsupported archive type");
  format->CheckNames(aNames);
}

TBSArchive::~TBSArchive() {
  Close();
}

void TBSArchive::RequireWriting() const {
  if (!IsWriting()) throw EBSArchiveError("Archive is not in writing mode");
  // After a failed write the file is not what the tables would describe.
  fStream->CheckWritable();
}

void TBSArchive::RequireReading() const {
  if (!IsReading()) throw EBSArchiveError("Archive is not loaded");
}

std::string TBSArchive::FormatName() const {
  return fFormat ? fFormat->FormatName : "None";
}

std::uint32_t TBSArchive::FileCount() const {
  return fFormat ? fFormat->FileCount(*this) : 0;
}

// Only the compressed bit of Value is overruled: 0x107 is stored as 0x103 when fCompress is off,
// and 0x103 as 0x107 when it is on.
void TBSArchive::SetArchiveFlags(std::uint32_t Value) {
  if (fFormat == nullptr || !fFormat->SupportsArchiveFlags())
    throw EBSArchiveError("Archive flags are not supported for this archive type");
  // The compressed bit tells readers how the data was stored, and Compress decides that: a bit
  // set without it would make every raw file read as compressed.
  fHeaderTES4.Flags = (Value & ~kTES4CompressedFlag) | (fCompress ? kTES4CompressedFlag : 0);
}

void TBSArchive::CreateArchive(const std::string& aFileName, TBSArchiveType aType,
                               std::vector<std::string>& aFilesList) {
  // A loaded archive is simply closed, but one still being written is refused, since closing it
  // would discard the unsaved work.
  if (IsReading()) Close();
  if (IsWriting()) throw EBSArchiveError("Archive is already being created");
  const TArchiveFormat* format = FormatOfType(aType);
  if (format == nullptr) throw EBSArchiveError("Unsupported archive type");
  // Set before Layout, which is handed this object and works on its state.
  fFormat = format;
  fType = aType;
  fMagic = format->Magic;
  fVersion = format->Version;
  try {
    // Thrown inside the try block, so that Close also undoes the format fields set above.
    if (aFilesList.empty()) throw EBSArchiveError("Archive requires predefined files list");
    // Runs before the temporary file exists, so a list that is refused here creates no file.
    format->Layout(*this, *this, aFilesList);
    // Written under a temporary name until Save, so a failed build never replaces an
    // existing archive and leaves nothing behind.
    fWritingPath = platform::CreateTemporaryBeside(
        platform::ToFsPath(aFileName), [&](const std::filesystem::path& path) {
          fStream = std::make_unique<TBaseCachedFileStream>(
              path, platform::TFileMode::fmCreateNew, aFileName);
        });
    fFileName = aFileName;
    // Close removes the temporary file only in the writing state, so fWritingPath must be set by
    // now. If the zeros below cannot be written, the file is removed again.
    fStates = stWriting;
    // Fills the space in front of the data; the header and tables are written over it later.
    fStream->WriteZeros(fDataOffset);
  } catch (...) {
    Close();
    throw;
  }
}

void TBSArchive::AddFile(std::string_view aRootDir, std::string_view aFileName) {
  const std::string name(aFileName);
  AddFiles(aRootDir, std::span(&name, 1), 1);
}

void TBSArchive::AddFile(std::string_view aFileName, std::span<const std::uint8_t> aData) {
  RequireWriting();
  // The piece of data is only viewed, not copied, so the caller's bytes must stay unchanged until
  // this call returns.
  TPreparedFile file{std::string(aFileName), aData, {}, {}, {}};
  PrepareFile(file, Sync.get());
  CommitFile(file, Sync.get());
}

// Does the slow part of an add without changing the archive, so several threads can prepare files
// while commits take turns. The steps build on each other: Plan sets up the pieces, the digests
// identify their content, and Compress comes last.
void TBSArchive::PrepareFile(TPreparedFile& aFile, IReadWriteSync* aSync) const {
  // Sizes are kept in 32 bits: 4294967295 bytes pass, one more is refused.
  if (aFile.Size() > UINT32_MAX) ThrowTooLarge(aFile.FileName);
  fFormat->Plan(*this, aFile);
  if (fShareData) {
    // Digests are computed before the lock is taken, because reading and hashing whole files would
    // hold up the other threads.
    for (TAddPiece& piece : aFile.Pieces)
      piece.Digest = piece.Source != nullptr ? DigestFile(*piece.Source, piece.SourceSize)
                                             : DigestData(piece.Data);
    // The lock covers just the registry lookups and ends with this block, so Compress runs
    // unlocked. Content that another thread commits afterwards is not seen here.
    TArchiveLock lock(aSync);
    for (TAddPiece& piece : aFile.Pieces)
      piece.Stored = fPackedData.Find(piece.Size(), *piece.Digest) != nullptr;
  }
  if (fCompress) fFormat->Compress(*this, aFile);
}

void TBSArchive::CommitFile(TPreparedFile& aFile, IReadWriteSync* aSync) {
  // Held for the whole commit, since the stream, the tables and the shared-data registry belong to
  // all threads; it is released even if Commit throws.
  TArchiveLock lock(aSync);
  fFormat->Commit(*this, aFile);
}

void TBSArchive::Save() {
  RequireWriting();
  fFormat->Save(*this);
  // The file must be closed before it can be moved to its final name.
  fStream->Close();
  const std::error_code error =
      platform::MoveFinishedFileOver(fWritingPath, platform::ToFsPath(fFileName));
  // The state is still writing at this point, so a later Close or the destructor removes the
  // temporary file.
  if (error) throw EBSArchiveError(platform::FileErrorText("Cannot create file", fFileName, error.message()));
  // The file now carries its final name; leaving the writing state keeps Close from trying to
  // remove an unfinished one.
  fStates.reset();
  Close();
}

// Settings such as fCompress, fShareData and the chunk limits are left alone, so they carry over
// to the next archive. Calling it on a closed object does no harm.
void TBSArchive::Close() noexcept {
  // Remembered first, because the state is reset below; the stream is then let go before its file
  // is removed.
  const bool wasWriting = IsWriting();
  fStream.reset();
  if (wasWriting) platform::RemoveUnfinished(fWritingPath);
  fStates.reset();
  fType = baNone;
  fFormat = nullptr;
  fFileName.clear();
  fWritingPath.clear();
  fDataOffset = 0;
  fHeaderTES3 = {};
  fHeaderTES4 = {};
  fHeaderFO4 = {};
  fFilesTES3.clear();
  fFoldersTES4.clear();
  fFilesFO4.clear();
  fPackedData.Clear();
  fSortedTables = true;
  fIndexFO4.clear();
  fFreeChunkRecords = 0;
}

TFileRecord TBSArchive::FindRecord(std::string_view aFileName) const {
  return fFormat ? fFormat->FindRecord(*this, aFileName) : TFileRecord{};
}

void TBSArchive::LoadFromFile(const std::string& aFileName) {
  Close();
  try {
    fStream = std::make_unique<TBaseCachedFileStream>(platform::ToFsPath(aFileName),
                                                      platform::TFileMode::fmOpenRead);
    const TMagic4 magic = fStream->ReadCardinal();
    // Morrowind archives are known by their magic alone, so no version is read for them and the
    // format's own is used.
    const TArchiveFormat* format = FormatOfType(baTES3);
    std::uint32_t version = format->Version;
    if (magic != format->Magic) {
      if (magic != kMagicBSA && magic != kMagicBTDX)
        throw EBSArchiveError("Unknown archive format");
      version = fStream->ReadCardinal();
      // For a BA2 this choice is provisional: its Load reads the type tag and may put another
      // format in place.
      format = FormatForVersion(version);
      if (format == nullptr) throw EBSArchiveError(UnknownVersionMessage(version));
    }
    fType = format->Type;
    fFormat = format;
    fMagic = magic;
    fVersion = version;
    fFormat->Load(*this);
    fFileName = aFileName;
    // Set only after Load has succeeded, so half-read tables are never open to extraction.
    fStates = stReading;
  } catch (...) {
    Close();
    throw;
  }
}

std::vector<std::uint8_t> TBSArchive::ExtractFileData(TFileRecord aFileRecord) {
  RequireReading();
  std::vector<std::uint8_t> data;
  // An empty record, as FindRecord gives for an unknown name, yields empty data and no error.
  if (std::holds_alternative<std::monostate>(aFileRecord)) return data;
  TVectorTarget target(data);
  fFormat->Extract(*this, aFileRecord, target);
  return data;
}

std::span<const std::uint8_t> TBSArchive::ExtractFileData(TFileRecord aFileRecord,
                                                          TExtractTarget& aBuffer) {
  RequireReading();
  if (std::holds_alternative<std::monostate>(aFileRecord)) return {};
  return fFormat->Extract(*this, aFileRecord, aBuffer);
}

std::vector<std::uint8_t> TBSArchive::ExtractFileData(std::string_view aFileName) {
  return ExtractFileData(FoundRecord(aFileName));
}

// Unlike FindRecord, treats a missing file as an error, so the extractions by name need no check
// of their own.
TFileRecord TBSArchive::FoundRecord(std::string_view aFileName) const {
  RequireReading();
  const TFileRecord record = FindRecord(aFileName);
  if (std::holds_alternative<std::monostate>(record))
    throw EBSArchiveError("File not found in archive");
  return record;
}

bool TBSArchive::ExtractFileTo(TFileRecord aFileRecord, platform::TFileHandle& aOut,
                               TExtractBuffer& aBuffer) {
  RequireReading();
  // Nothing to extract counts as success, and nothing is written.
  if (std::holds_alternative<std::monostate>(aFileRecord)) return true;
  // Data stored unchanged is copied straight from the archive file, without passing through
  // aBuffer.
  if (const auto range = fFormat->StoredAsIs(*this, aFileRecord))
    return fStream->CopyTo(range->Offset, range->Length, aOut);
  const auto data = fFormat->Extract(*this, aFileRecord, aBuffer);
  return aOut.Write(data.data(), data.size());
}

void TBSArchive::ExtractFileToStream(std::string_view aFileName, std::ostream& aStream) {
  auto& buffer = platform::PerThread<TExtractBuffer, struct TExtractToStreamBuffer>();
  const auto data = ExtractFileData(FoundRecord(aFileName), buffer);
  aStream.write(reinterpret_cast<const char*>(data.data()),
                static_cast<std::streamsize>(data.size()));
  // Trimmed only after the write, since the extracted data may lie in this buffer.
  buffer.Trim();
  if (!aStream) throw EBSArchiveError("Stream write error");
}

void TBSArchive::ExtractFile(std::string_view aFileName, const std::string& aSaveAs) {
  RequireReading();
  platform::TFileHandle out(platform::ToFsPath(aSaveAs), platform::TFileMode::fmCreate);
  auto& buffer = platform::PerThread<TExtractBuffer, struct TExtractToFileBuffer>();
  const auto data = ExtractFileData(FoundRecord(aFileName), buffer);
  // Closing counts as part of the write, because some errors show up only then. The buffer is
  // trimmed before the throw, so a failure does not leave it large.
  const bool written = out.Write(data.data(), data.size()) && out.Close();
  buffer.Trim();
  if (!written) throw EBSArchiveError("Stream write error");
}

void TBSArchive::IterateFiles(const TBSFileIterationProc& aProc) {
  if (!aProc || fFormat == nullptr) return;
  // Having a lock object is what asks for a parallel walk, so aProc must then cope with being
  // called from several threads.
  fFormat->Iterate(*this, *this, aProc, Sync != nullptr);
}

std::uint64_t TBSArchive::ExtractedFileSize(TFileRecord aFileRecord) {
  RequireReading();
  if (std::holds_alternative<std::monostate>(aFileRecord)) return 0;
  TArchiveLock lock(Sync.get());
  return fFormat->ExtractedSize(*this, aFileRecord);
}

std::optional<std::uint64_t> TBSArchive::PackedFileSize(TFileRecord aFileRecord) const {
  RequireReading();
  // No value, rather than 0, sets a missing record apart from a file that takes no space.
  if (std::holds_alternative<std::monostate>(aFileRecord)) return std::nullopt;
  return fFormat->PackedSize(*this, aFileRecord);
}

void TBSArchive::SurveyTables(TTableSurvey& aSurvey) const {
  RequireReading();
  fFormat->Survey(*this, aSurvey);
  // Must follow the format's Survey, which collects the pieces that are checked here.
  aSurvey.Pieces.Check(aSurvey);
}

// Needs no loaded archive: without a format FindRecord returns an empty record and the answer is
// false.
bool TBSArchive::FileExists(std::string_view aFileName) {
  return !std::holds_alternative<std::monostate>(FindRecord(aFileName));
}

}  // namespace vesk
