#pragma once
// Checking a loaded archive: every stored file is decoded the way extraction decodes it, and
// what extraction passes over (a zlib stream shorter or longer than its record says) counts as
// damage, as do texture records whose chunks cannot hold their texture and table entries the
// game cannot find the file by (a hash that is not its name's, a table out of hash order).
#include <functional>
#include <string>

#include "archive/BSArchive.h"
#include "archive/TableSurvey.h"

namespace vesk {

// Called once per file with what is wrong with it, empty when it is whole; from several threads
// at once when the archive has Sync set.
using TVerifyProc = std::function<void(const std::string& aFileName, const std::string& aProblem)>;

// Checks every file, on the shared thread pool when Sync is set. Memory stays at one file per
// thread besides the tables, whatever the archive's size.
void VerifyFiles(TBSArchive& aArchive, const TVerifyProc& aProc);

// What is wrong with one file; empty when it is whole. aSurvey holds what the archive's tables say
// of every file (aArchive.SurveyTables, once per archive); any number of threads may share it.
std::string VerifyFile(TBSArchive& aArchive, TFileRecord aFileRecord, const TTableSurvey& aSurvey);

}  // namespace vesk
