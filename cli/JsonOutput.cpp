/*
 * Adds the --json flag to a command and writes the finished JSON document to stdout, flushed at
 * once.
 */
#include "cli/JsonOutput.h"

#include <iostream>

namespace vesk::cli {

CLI::Option* AddJsonFlag(CLI::App& command, bool& json) {
  return command.add_flag("--json", json, "Print one JSON document instead of text");
}

void PrintJson(const nlohmann::json& document) {
  std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n'
            << std::flush;
}

}  // namespace vesk::cli
