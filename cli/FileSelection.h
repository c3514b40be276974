#pragma once
// The files of an archive that `list` and `extract` work on: every one, or those whose names
// match one of the patterns given.
#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/NamePattern.h"

namespace vesk::cli {

// The optional PATTERN... arguments of a command.
CLI::Option* AddPatternsOption(CLI::App& command, std::vector<std::string>& patterns);

class TFileSelection {
 public:
  explicit TFileSelection(const std::vector<std::string>& patterns);

  // Any thread may ask.
  bool Takes(std::string_view name) const;
  // The number of the loaded archive's files taken. A pattern that matches none of them throws,
  // naming it, so that a mistyped pattern never passes as an empty selection.
  std::size_t Count(TBSArchive& archive) const;

 private:
  std::vector<TNamePattern> fPatterns;
};

}  // namespace vesk::cli
