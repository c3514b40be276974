#include "cli/GameCommands.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Paths.h"

namespace vesk::cli {
namespace {

void WriteField(std::ostream& out, std::string_view label, const std::string& value) {
  constexpr std::size_t kLabelWidth = 16;
  out << "    " << label << ':' << std::string(kLabelWidth - label.size(), ' ')
      << (value.empty() ? "(none)" : value) << '\n';
}

void WriteGame(std::ostream& out, std::size_t row, const games::TVeskGame& game) {
  out << '[' << row << "] " << game.ShortName << " - " << game.Name << ": ";
  if (row == 0) {
    out << "placeholder of the game selection list, not detected\n";
    return;
  }
  out << (game.isValidPath ? "valid" : "not found") << '\n';
  if (!game.DetectedIn.empty()) WriteField(out, "Detection", game.DetectedIn);
  WriteField(out, "Root", game.RootFolderPath);
  WriteField(out, "Data folder", game.DataFolderPath);
  WriteField(out, "Master file", game.DataFilePath);
  WriteField(out, "INI file", game.ConfigPath);
  WriteField(out, "Per-user folder", game.AppDataPath);
  WriteField(out, "Output folder", game.OutputDataPath);
  if (!game.DetectionError.empty()) WriteField(out, "Problem", game.DetectionError);
}

std::string ComponentList() {
  std::string list;
  for (std::string_view name : payloads::TPayloads::ComponentNames())
    list.append(list.empty() ? "" : ", ").append(name);
  return list;
}

void AddGamesCommand(CLI::App& app) {
  CLI::App* command =
      app.add_subcommand("games", "List the game profiles as they are detected on this machine");
  command->callback([] {
    const payloads::TPayloads payloads;
    WriteGameList(std::cout, games::BuildGameTable(games::TGameEnvironment::System(), payloads));
  });
}

void AddPayloadCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "payload", "Write one embedded payload (stub plugin or INI fragment) to a file");
  auto component = std::make_shared<std::string>();
  auto file = std::make_shared<std::string>();
  command->add_option("component", *component, "Component name: " + ComponentList())->required();
  command->add_option("file", *file, "File to write (replaced if it exists)")->required();
  command->callback([component, file] {
    const payloads::TPayloads payloads;
    const std::size_t size = WritePayload(payloads, *component, platform::ToFsPath(*file));
    std::cout << "Wrote " << *component << " (" << size << " bytes) to " << *file << '\n';
  });
}

}  // namespace

void AddGameCommands(CLI::App& app) {
  AddGamesCommand(app);
  AddPayloadCommand(app);
}

void WriteGameList(std::ostream& out, const games::TGameList& games) {
  for (std::size_t row = 0; row < games.size(); ++row) WriteGame(out, row, *games[row]);
}

std::size_t WritePayload(const payloads::TPayloads& payloads, std::string_view component,
                         const std::filesystem::path& file) {
  const payloads::TFileContainer* container = payloads.Find(component);
  if (!container)
    throw std::invalid_argument("Unknown payload component \"" + std::string(component) +
                                "\"; the components are: " + ComponentList());
  container->SaveToFile(file);
  return container->Data().size();
}

}  // namespace vesk::cli
