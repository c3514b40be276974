// The `--files-from` list of build scripts: any text is either refused naming the first line
// that cannot name a file, or read into names an archive may store, in list order; the names
// listed again read as themselves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "archive/StoredName.h"
#include "cli/FileList.h"
#include "fuzz/FuzzSupport.h"

namespace {

using vesk::cli::TFileList;

std::size_t LineCount(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

void CheckRefusal(const TFileList& list, std::size_t lines) {
  const std::size_t at = list.Error.find("(line ");
  vesk::fuzz::Check(at != std::string::npos, "a refusal names its line", list.Error);
  const std::size_t line = std::stoul(list.Error.substr(at + 6));
  vesk::fuzz::Check(line <= lines && (list.Names.empty() || list.Names.back().Line < line),
                    "the refused line is a line of the list, after those taken", list.Error);
  vesk::fuzz::Check(list.Error.find_first_of(std::string_view("\0\n\r", 3)) == std::string::npos,
                    "a refusal is one line of text", list.Error);
}

void CheckNames(const TFileList& list, std::size_t lines) {
  std::size_t previous = 0;
  for (const auto& listed : list.Names) {
    vesk::fuzz::Check(listed.Line > previous && listed.Line <= lines,
                      "names come in list order, each from a line of its own", listed.Text);
    previous = listed.Line;
    vesk::fuzz::Check(vesk::FindNameFault(listed.Name) == vesk::TNameFault::nfNone &&
                          listed.Name.find('\\') == std::string::npos,
                      "a taken name is one an archive may store, with '/' between its parts",
                      vesk::PrintableName(listed.Name));
  }
}

// Written as "./name" so that a name starting with '#' or a blank is not read as a comment.
void CheckListedAgain(const TFileList& list) {
  std::string again;
  for (const auto& listed : list.Names) again += "./" + listed.Name + '\n';
  const TFileList reread = vesk::cli::ParseFileList(again);
  vesk::fuzz::Check(reread.Error.empty(), "the names listed again are taken", reread.Error);
  vesk::fuzz::Check(reread.Names.size() == list.Names.size(), "the names listed again are as many");
  for (std::size_t i = 0; i < list.Names.size(); ++i)
    vesk::fuzz::Check(reread.Names[i].Name == list.Names[i].Name,
                      "a name listed again reads as itself", vesk::PrintableName(list.Names[i].Name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = vesk::fuzz::AsText({data, size});
  const TFileList list = vesk::cli::ParseFileList(text);
  const std::size_t lines = LineCount(text);
  if (!list.Error.empty()) CheckRefusal(list, lines);
  CheckNames(list, lines);
  CheckListedAgain(list);
  return 0;
}
