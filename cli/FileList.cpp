/*
 * Turns the text of a file list into names below a folder. Each line is stripped of its line end,
 * skipped if blank or a comment, resolved to a plain relative path and then checked for faults.
 * The first refused line ends the parse, with the names before it still in the result.
 */
#include "cli/FileList.h"

#include <algorithm>
#include <optional>

#include "archive/StoredName.h"

namespace vesk::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool NamesNothing(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

// The line's path with "." and ".." resolved and "/" between the parts; nothing when it is
// absolute or climbs above the folder.
std::optional<std::string> Resolved(std::string_view line) {
  // Needs a line that is not empty; ParseFileList has skipped blank ones by then.
  if (IsSeparator(line.front())) return std::nullopt;
  std::vector<std::string_view> kept;
  for (std::string_view part : NameParts(line)) {
    // Each ".." takes back one kept part: "a/../b" becomes "b", while "a/../../b" finds nothing
    // left to take back and is refused.
    if (part == "..") {
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
  }
  std::string name;
  for (std::string_view part : kept) name.append(name.empty() ? "" : "/").append(part);
  return name;
}

// The refusal of a line, or nothing when it names a file the archives can store.
std::optional<std::string> Refusal(const std::optional<std::string>& name) {
  // A path that could not be resolved counts as leaving the folder.
  const TNameFault fault = name ? FindNameFault(*name) : TNameFault::nfLeavesFolder;
  if (fault == TNameFault::nfNone) return std::nullopt;
  if (fault == TNameFault::nfLeavesFolder) return "Listed file lies outside the folder";
  return "Listed name " + std::string(NameFaultReason(fault));
}

}  // namespace

TFileList ParseFileList(std::string_view text) {
  TFileList list;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Skipped lines are counted too, so the number matches what an editor shows.
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // Clamped because the last line may have no line feed, and then end + 1 would lie past the
    // text.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (NamesNothing(line)) continue;
    std::optional<std::string> name = Resolved(line);
    if (const auto refusal = Refusal(name)) {
      list.Error = *refusal + " (line " + std::to_string(number) + "): " + PrintableName(line);
      return list;
    }
    list.Names.push_back({number, std::string(line), std::move(*name)});
  }
  return list;
}

}  // namespace vesk::cli
