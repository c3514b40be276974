/*
 * Finds stored pieces that lie outside the data area or overlap one another, and reports them to
 * the survey. The area must be set and the pieces added before Check, which sorts them, sweeps
 * over them once and empties both lists. Pieces refer to their file by index, and a flag there
 * limits each file to one fault.
 */
#include "archive/StoredPieces.h"

#include <algorithm>
#include <string>
#include <variant>

#include "archive/TableSurvey.h"

namespace vesk {
namespace {

// Pieces equal in both are files sharing one stored copy, which is no overlap.
bool SameBytes(const auto& x, const auto& y) {
  return x.Offset == y.Offset && x.Length == y.Length;
}

std::string NameOf(TFileRecord record, const TBSFolderTES4* folder) {
  std::string name = std::visit(
      [](auto file) -> std::string {
        if constexpr (std::is_pointer_v<decltype(file)>) return file != nullptr ? file->Name : "";
        return {};
      },
      record);
  return folder != nullptr ? folder->Name + "\\" + name : name;
}

}  // namespace

void TStoredPieces::SetDataArea(std::uint64_t start, std::uint64_t end) {
  fStart = start;
  fEnd = end;
}

void TStoredPieces::Add(TFileRecord aRecord, const TBSFolderTES4* aFolder, std::int32_t aChunk,
                        std::uint64_t aOffset, std::uint64_t aLength) {
  if (aLength == 0) return;
  // A texture's chunks come one after another: they share the file's entry.
  if (fFiles.empty() || fFiles.back().Record != aRecord) fFiles.push_back({aRecord, aFolder});
  // An index, because a pointer into fFiles would dangle once the vector grows.
  fPieces.push_back({aOffset, aLength, static_cast<std::uint32_t>(fFiles.size() - 1), aChunk});
}

std::string TStoredPieces::Describe(const TPiece& piece, bool withName) const {
  std::string text = piece.Chunk < 0 ? "data" : "chunk " + std::to_string(piece.Chunk);
  if (withName) {
    const TFile& file = fFiles[piece.File];
    text += " of " + NameOf(file.Record, file.Folder);
  }
  // The last byte is included: offset 100 and length 50 read as 100-149. Add drops empty pieces,
  // so the subtraction cannot fall below the offset.
  return text + " at bytes " + std::to_string(piece.Offset) + "-" +
         std::to_string(piece.Offset + piece.Length - 1);
}

void TStoredPieces::Note(TTableSurvey& survey, const TPiece& piece, const std::string& problem) {
  TFile& file = fFiles[piece.File];
  if (file.Noted) return;
  file.Noted = true;
  survey.Fault(file.Record, problem);
}

void TStoredPieces::NoteOverlap(TTableSurvey& survey, std::size_t first, std::size_t end,
                                const TPiece& other) {
  const std::string problem = " overlaps " + Describe(other, true);
  for (std::size_t i = first; i < end; ++i)
    Note(survey, fPieces[i], Describe(fPieces[i], false) + problem);
}

void TStoredPieces::Check(TTableSurvey& aSurvey) {
  // Sorting by length as well puts identical pieces side by side, which the grouping below needs.
  std::sort(fPieces.begin(), fPieces.end(), [](const TPiece& x, const TPiece& y) {
    return x.Offset != y.Offset ? x.Offset < y.Offset : x.Length < y.Length;
  });
  // The group of identical pieces that reaches furthest so far, and whether its files were told
  // of an overlap already.
  std::uint64_t reach = 0;
  std::size_t owner = 0, ownerEnd = 0;
  bool ownerNoted = false;
  for (std::size_t group = 0, end = 0; group < fPieces.size(); group = end) {
    end = group + 1;
    while (end < fPieces.size() && SameBytes(fPieces[end], fPieces[group])) ++end;
    const TPiece& piece = fPieces[group];
    const std::uint64_t pieceEnd = piece.Offset + piece.Length;
    // Runs before the overlap test, so a file with both problems is reported for its position.
    for (std::size_t i = group; i < end; ++i) {
      if (piece.Offset < fStart)
        Note(aSurvey, fPieces[i],
             Describe(fPieces[i], false) +
                 " lies inside the header and tables, which end at byte " + std::to_string(fStart));
      else if (pieceEnd > fEnd)
        Note(aSurvey, fPieces[i],
             Describe(fPieces[i], false) + " runs into the name table, which starts at byte " +
                 std::to_string(fEnd));
    }
    // With pieces at 100-199, 120-129 and 150-159, reach stays 200, so the third is still compared
    // with the first. A piece starting exactly at reach does not overlap.
    if (piece.Offset < reach) {
      NoteOverlap(aSurvey, group, end, fPieces[owner]);
      // Note would drop a repeat anyway; the flag saves building the texts again.
      if (!ownerNoted) NoteOverlap(aSurvey, owner, ownerEnd, piece);
      ownerNoted = true;
    }
    if (pieceEnd > reach) {
      reach = pieceEnd;
      owner = group;
      ownerEnd = end;
      ownerNoted = false;
    }
  }
  fPieces = {};
  fFiles = {};
}

}  // namespace vesk
