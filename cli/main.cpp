#include <exception>
#include <iostream>
#include <string>

#include "cli/Commands.h"
#include "cli/GameCommands.h"

namespace vesk::cli {

void PrintError(std::string_view message) {
  std::cerr << "vesk-archive: error: " << message << '\n';
}

}  // namespace vesk::cli

int main(int argc, char** argv) {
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
    return app.exit(e);
  } catch (const std::exception& e) {
    vesk::cli::PrintError(e.what());
    return 1;
  }
  return 0;
}
