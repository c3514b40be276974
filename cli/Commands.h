#pragma once
#include <CLI/CLI.hpp>
#include <string_view>

namespace vesk::cli {

// Each command registers itself on the application; its callback does the work and throws
// on failure, and main turns the exception into a one-line error.
void AddPackCommand(CLI::App& app);
void AddListCommand(CLI::App& app);
void AddInfoCommand(CLI::App& app);
void AddExtractCommand(CLI::App& app);
void AddPackGameCommand(CLI::App& app);
void AddVerifyCommand(CLI::App& app);

// One error line on stderr, in the form every command uses.
void PrintError(std::string_view message);

}  // namespace vesk::cli
