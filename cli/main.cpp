#include <exception>
#include <iostream>

#include "cli/Commands.h"

int main(int argc, char** argv) {
  CLI::App app{"vesk-archive: packs game archives (BSA, BA2) from a folder of loose files"};
  app.require_subcommand(1);
  vesk::cli::AddPackCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::cerr << "vesk-archive: error: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
