#pragma once
// Where each file's stored data lies, checked against the tables and against each other once
// every piece is known. Sharing stores identical contents once, so several files may point at the
// very same bytes; any other overlap, and data inside the tables, is damage. One sort and one
// pass find them: no piece is compared with every other.
#include <cstdint>
#include <vector>

#include "archive/ArchiveState.h"

namespace vesk {

class TTableSurvey;

class TStoredPieces {
 public:
  // Data may lie from `start` (the end of the header and tables) up to `end` (a BA2's name table).
  void SetDataArea(std::uint64_t start, std::uint64_t end = UINT64_MAX);
  // One stored piece of a file: its whole stored block, or chunk `aChunk` of a texture (-1 for a
  // whole block). aFolder is a BSA file's folder, for naming it. Pieces of no bytes lie nowhere.
  void Add(TFileRecord aRecord, const TBSFolderTES4* aFolder, std::int32_t aChunk,
           std::uint64_t aOffset, std::uint64_t aLength);
  // Notes in aSurvey, once per file, a piece that lies outside the data area or overlaps another
  // one without being the same bytes; then forgets the pieces.
  void Check(TTableSurvey& aSurvey);

 private:
  struct TPiece {
    std::uint64_t Offset;
    std::uint64_t Length;
    std::uint32_t File;  // index into fFiles
    std::int32_t Chunk;
  };
  struct TFile {
    TFileRecord Record;
    const TBSFolderTES4* Folder;
    bool Noted = false;  // one placement fault per file is enough to name it
  };

  std::string Describe(const TPiece& piece, bool withName) const;
  void Note(TTableSurvey& survey, const TPiece& piece, const std::string& problem);
  // Notes every piece of the group [first, end) as overlapping `other`.
  void NoteOverlap(TTableSurvey& survey, std::size_t first, std::size_t end, const TPiece& other);

  std::uint64_t fStart = 0;
  std::uint64_t fEnd = UINT64_MAX;
  std::vector<TPiece> fPieces;
  std::vector<TFile> fFiles;
};

}  // namespace vesk
