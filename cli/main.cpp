/*
 * Registers every subcommand on one parser and turns the outcome into the exit code. Parsing also
 * runs the chosen command's callback, so a command reports failure by throwing through parse.
 */
#include <exception>
#include <iostream>
#include <string>

#include "cli/Commands.h"
#include "cli/GameCommands.h"
#include "platform/Interrupts.h"

namespace vesk::cli {

void PrintError(std::string_view message) {
  std::cerr << "vesk-archive: error: " << message << '\n';
}

}  // namespace vesk::cli

int main(int argc, char** argv) {
  // First, so that an interruption at any moment finds the watcher ready.
  vesk::platform::EndCleanlyOnInterrupt(
      "vesk-archive: interrupted; the unfinished archive or file was removed");
  CLI::App app{"vesk-archive: packs and reads game archives (BSA, BA2)"};
  app.set_version_flag("--version", std::string("vesk-archive ") + VESK_VERSION_STRING);
  app.require_subcommand(1);
  vesk::cli::AddPackCommand(app);
  vesk::cli::AddListCommand(app);
  vesk::cli::AddInfoCommand(app);
  vesk::cli::AddExtractCommand(app);
  vesk::cli::AddVerifyCommand(app);
  vesk::cli::AddGameCommands(app);
  vesk::cli::AddPackGameCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version requests arrive here too, and exit gives 0 for them. ParseError derives
    // from std::exception, so this handler must come first.
    return app.exit(e);
  } catch (const std::exception& e) {
    vesk::cli::PrintError(e.what());
    return 1;
  }
  return 0;
}
