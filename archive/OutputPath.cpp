#include "archive/OutputPath.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/AsciiCase.h"
#include "platform/Folders.h"
#include "platform/Paths.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool LeavesFolder(std::string_view part) {
  return part.empty() || part == "." || part == ".." ||
         part.find(':') != std::string_view::npos;  // drive letters, alternate streams
}

// Windows opens the device for these whatever extension follows, and ignores spaces before it.
bool IsDeviceName(std::string_view part) {
  std::string_view stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
    if (platform::EqualIgnoringAsciiCase(stem, device)) return true;
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  return platform::EqualIgnoringAsciiCase(stem.substr(0, 3), "COM") ||
         platform::EqualIgnoringAsciiCase(stem.substr(0, 3), "LPT");
}

bool NotWindowsName(std::string_view part) {
  return part.back() == '.' || part.back() == ' ' || IsDeviceName(part);
}

template <typename TVisit>
void ForEachPart(std::string_view name, TVisit&& visit) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    visit(name.substr(start, end - start));
    if (end == name.size()) return;
    start = end + 1;
  }
}

}  // namespace

TNameVerdict JudgeStoredName(std::string_view name, bool windowsNames) {
  TNameVerdict verdict = TNameVerdict::nvAccepted;
  ForEachPart(name, [&](std::string_view part) {
    if (LeavesFolder(part))
      verdict = TNameVerdict::nvLeavesFolder;
    else if (windowsNames && NotWindowsName(part) && verdict == TNameVerdict::nvAccepted)
      verdict = TNameVerdict::nvNotWindowsName;
  });
  return verdict;
}

std::string RefusalMessage(TNameVerdict verdict, std::string_view name) {
  const char* reason = verdict == TNameVerdict::nvLeavesFolder
                           ? "Refused to extract a file whose path leaves the output folder: "
                           : "Refused to extract a file whose name Windows cannot hold: ";
  return reason + std::string(name);
}

fs::path RelativeTarget(std::string_view name) {
  fs::path relative;
  ForEachPart(name, [&](std::string_view part) { relative /= platform::ToFsPath(part); });
  return relative;
}

bool PrepareTarget(const fs::path& folder, const fs::path& relative) {
  fs::path current = folder;
  for (const fs::path& part : relative.parent_path()) {
    current /= part;
    if (platform::IsLink(current)) return false;
    std::error_code error;
    platform::CreateFolder(current, error);
    if (error) throw fs::filesystem_error("cannot create directory", current, error);
  }
  return !platform::IsLink(folder / relative);
}

}  // namespace vesk
