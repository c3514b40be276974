/*
 * Supplies the fixed fragments that the scan's filter matches anywhere in a path, not just at its
 * end, so ".db" also drops "notes.dbx".
 */
#include "pipeline/BannedFileNames.h"

namespace vesk::pipeline {

std::vector<std::string> BannedFileNamePaths() {
  return {".ba2", ".bak", ".bik", ".bk2",          ".bsa",         ".btd",       ".cdf",
          ".dat", ".db",  ".dll", ".esl",          ".esm",         ".esp",       ".exe",
          ".nam", ".rar", ".sdp", ".zip",          "MWSE",         "OBSE",       "FOSE",
          "NVSE", "SKSE", "F4SE", "DialogueViews", "Edit Backups", "Edit Cache", ".7z"};
}

}  // namespace vesk::pipeline
