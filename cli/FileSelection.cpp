/*
 * Selects archive files by name patterns, where no pattern at all means every file. Count goes
 * through the loaded archive once to count the matches and to refuse patterns that match nothing;
 * Takes then answers for single names from the same compiled patterns.
 */
#include "cli/FileSelection.h"

#include <algorithm>
#include <stdexcept>

namespace vesk::cli {

CLI::Option* AddPatternsOption(CLI::App& command, std::vector<std::string>& patterns) {
  return command
      .add_option("patterns", patterns,
                  "Only the files whose names match one of these: * within one folder, ** "
                  "across folders, ? one character; any letter case, \\ and / alike")
      ->type_name("PATTERN");
}

TFileSelection::TFileSelection(const std::vector<std::string>& patterns) {
  fPatterns.reserve(patterns.size());
  for (const std::string& pattern : patterns) fPatterns.emplace_back(pattern);
}

bool TFileSelection::Takes(std::string_view name) const {
  return fPatterns.empty() ||
         std::any_of(fPatterns.begin(), fPatterns.end(),
                     [name](const TNamePattern& pattern) { return pattern.Matches(name); });
}

std::size_t TFileSelection::Count(TBSArchive& archive) const {
  if (fPatterns.empty()) return archive.FileCount();
  std::vector<bool> used(fPatterns.size(), false);
  std::size_t taken = 0;
  archive.IterateFiles(
      [&](TBSArchive&, const std::string& name, TFileRecord, const TBSFolderTES4*) {
        // Tries all patterns without stopping at the first match. A file that matches two of them
        // is counted once, yet both are marked as used.
        bool takes = false;
        for (std::size_t i = 0; i < fPatterns.size(); ++i)
          if (fPatterns[i].Matches(name)) takes = used[i] = true;
        if (takes) ++taken;
        return false;
      });
  // Collects all unused patterns, so one error names them together: No file matches "a*", "b*".
  std::string unmatched;
  for (std::size_t i = 0; i < fPatterns.size(); ++i)
    if (!used[i]) unmatched += (unmatched.empty() ? "\"" : ", \"") + fPatterns[i].Text() + "\"";
  if (!unmatched.empty()) throw std::runtime_error("No file matches " + unmatched);
  return taken;
}

}  // namespace vesk::cli
