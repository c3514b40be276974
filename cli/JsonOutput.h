#pragma once
// --json: one JSON document on stdout in place of a command's text, for scripts.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace vesk::cli {

CLI::Option* AddJsonFlag(CLI::App& command, bool& json);

// Indented, one document, newline-terminated. Bytes that are not UTF-8 (a file name from a
// foreign file system) become U+FFFD instead of failing the whole document.
void PrintJson(const nlohmann::json& document);

}  // namespace vesk::cli
