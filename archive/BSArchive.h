#pragma once
// The one entry point to every archive kind: an object holds at most one archive, being read
// or being created.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveError.h"
#include "archive/ArchiveState.h"
#include "archive/ExtractTarget.h"
#include "archive/ReadWriteSync.h"
#include "archive/RelativeName.h"

namespace vesk {

struct TPreparedFile;
class TTableSurvey;

// Refuses, before anything is created, the stored names ("\"-separated, as AddFile stores them)
// that an archive of aType could not take: a name against the rule of StoredName.h, one the kind
// cannot store, or two the game could not tell apart. Reads nothing from disk.
void CheckArchiveNames(TBSArchiveType aType, std::span<const std::string> aNames);

// Called for each file of AddFiles in list order, from one thread at a time, with the file's
// position in the list and its failure (null when it was added); returns true to stop adding.
using TAddFilesProc = std::function<bool(std::size_t aIndex, std::exception_ptr aError)>;

class TBSArchive : private TArchiveState {
 public:
  TBSArchive() = default;
  ~TBSArchive();
  TBSArchive(const TBSArchive&) = delete;
  TBSArchive& operator=(const TBSArchive&) = delete;

  // Writing: CreateArchive -> AddFile for every listed name -> Save.
  void CreateArchive(const std::string& aFileName, TBSArchiveType aType,
                     std::vector<std::string>& aFilesList);
  // Adds a file from disk under RelativeArchiveName(aRootDir, aFileName).
  void AddFile(std::string_view aRootDir, std::string_view aFileName);
  void AddFile(std::string_view aFileName, std::span<const std::uint8_t> aData);
  // Adds aFileNames[i] (paths below aRootDir, as the first AddFile takes them) on up to aThreads
  // threads: files are read, digested and compressed in parallel and written in list order, so
  // the archive's bytes do not depend on the thread count. Without onDone the first failure
  // stops adding and is rethrown. A failed write of the archive (EArchiveWriteError) always
  // stops it: the archive can no longer be saved. Memory stays flat in the file sizes: files
  // stored as they are, above a chunk's size, are copied from disk when their turn comes, and
  // the files read ahead are bounded by bytes. Files that would end past the kind's data limit
  // when stored as they are, with nothing to make them smaller, are refused before any is added.
  void AddFiles(std::string_view aRootDir, std::span<const std::string> aFileNames,
                unsigned aThreads, const TAddFilesProc& onDone = {});
  void Save();
  // Releases the file; an archive that was being created and not saved is deleted.
  void Close() noexcept;

  // Reading.
  void LoadFromFile(const std::string& aFileName);
  std::vector<std::uint8_t> ExtractFileData(TFileRecord aFileRecord);
  // The same into buffers the calling thread reuses from file to file; the bytes stay valid
  // until the buffer is used again. Any number of threads may extract at once, Sync or not.
  std::span<const std::uint8_t> ExtractFileData(TFileRecord aFileRecord, TExtractTarget& aBuffer);
  std::vector<std::uint8_t> ExtractFileData(std::string_view aFileName);
  // Writes the file's bytes at aOut's position: bytes stored as they are are copied from the
  // archive in bounded chunks, others are decoded in aBuffer first. Returns false when writing
  // aOut fails (aOut.ErrorText() says why). Any number of threads may extract at once.
  bool ExtractFileTo(TFileRecord aFileRecord, platform::TFileHandle& aOut, TExtractBuffer& aBuffer);
  void ExtractFileToStream(std::string_view aFileName, std::ostream& aStream);
  void ExtractFile(std::string_view aFileName, const std::string& aSaveAs);
  void IterateFiles(const TBSFileIterationProc& aProc);
  bool FileExists(std::string_view aFileName);
  // The length ExtractFileData would return, read from the tables (and for compressed BSA files
  // from the size field in front of the data) without decompressing.
  std::uint64_t ExtractedFileSize(TFileRecord aFileRecord);
  // The bytes the file's compressed data takes in the archive; none when it is stored raw.
  std::optional<std::uint64_t> PackedFileSize(TFileRecord aFileRecord) const;
  // Notes in aSurvey what the loaded tables say wrong about each file (see TTableSurvey).
  void SurveyTables(TTableSurvey& aSurvey) const;

  const std::string& FileName() const { return fFileName; }
  TBSArchiveType ArchiveType() const { return fType; }
  std::uint32_t Version() const { return fVersion; }
  std::string FormatName() const;
  std::uint32_t FileCount() const;
  std::uint32_t ArchiveFlags() const { return fHeaderTES4.Flags; }
  void SetArchiveFlags(std::uint32_t Value);
  std::uint32_t FileFlags() const { return fHeaderTES4.FileFlags; }
  void SetFileFlags(std::uint32_t Value) { fHeaderTES4.FileFlags = Value; }
  bool Compress() const { return fCompress; }
  void SetCompress(bool Value) { fCompress = Value; }
  bool ShareData() const { return fShareData; }
  void SetShareData(bool Value) { fShareData = Value; }
  const TBSFileDDSInfoProc& DDSInfoProc() const { return fDDSInfoProc; }
  void SetDDSInfoProc(TBSFileDDSInfoProc Value) { fDDSInfoProc = std::move(Value); }

  // The tables, for inspection.
  const TBSHeaderTES3& HeaderTES3() const { return fHeaderTES3; }
  const std::vector<TBSFileTES3>& FilesTES3() const { return fFilesTES3; }
  const TBSHeaderTES4& HeaderTES4() const { return fHeaderTES4; }
  const std::vector<TBSFolderTES4>& FoldersTES4() const { return fFoldersTES4; }
  const TBSHeaderFO4& HeaderFO4() const { return fHeaderFO4; }
  const std::vector<TBSFileFO4>& FilesFO4() const { return fFilesFO4; }
  std::int64_t DataOffset() const { return fDataOffset; }
  std::size_t SharedDataCount() const { return fPackedData.Count(); }

  // Optional lock; when set, adding and extracting may run on several threads.
  std::shared_ptr<IReadWriteSync> Sync;

 private:
  void RequireWriting() const;
  void RequireReading() const;
  TFileRecord FindRecord(std::string_view aFileName) const;
  // The two halves of adding. Preparing works on the file's own bytes, and reads the shared-data
  // registry only under aSync; committing stores the file under aSync.
  void PrepareFile(TPreparedFile& aFile, IReadWriteSync* aSync) const;
  void CommitFile(TPreparedFile& aFile, IReadWriteSync* aSync);
  // Refuses, before any is added, files that stored as they are would pass the data limit.
  void RefuseWhatCannotFit(std::string_view aRootDir,
                           std::span<const std::string> aFileNames) const;
  // The record of a name in a loaded archive, or "File not found in archive".
  TFileRecord FoundRecord(std::string_view aFileName) const;
};

}  // namespace vesk
