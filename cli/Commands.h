#pragma once
#include <CLI/CLI.hpp>

namespace vesk::cli {

// Each command registers itself on the application; its callback does the work and throws
// on failure, and main turns the exception into a one-line error.
void AddPackCommand(CLI::App& app);

}  // namespace vesk::cli
