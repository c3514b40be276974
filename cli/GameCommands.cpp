/*
 * Implements the commands that list the detected games and write out an embedded payload. The text
 * and the JSON listing draw on the same table of fields, so a fact added there shows up in both.
 * Row 0 of the game table is a placeholder, which the text labels as such and the JSON leaves out.
 */
#include "cli/GameCommands.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/JsonOutput.h"
#include "platform/Paths.h"

namespace vesk::cli {
namespace {

// One fact of a game, under its label in the text and its key in JSON.
struct TGameField {
  std::string_view Label;
  std::string_view Key;
  // Refers to a string inside the game, so a field must not outlive the game it was made from.
  const std::string& Value;
  // Affects the text only: false drops the line when the value is empty, true prints "(none)".
  bool ShownWhenEmpty = true;
};

std::vector<TGameField> GameFields(const games::TVeskGame& game) {
  return {{"Detection", "detectedIn", game.DetectedIn, false},
          {"Root", "root", game.RootFolderPath},
          {"Data folder", "dataFolder", game.DataFolderPath},
          {"Master file", "masterFile", game.DataFilePath},
          {"INI file", "iniFile", game.ConfigPath},
          {"Per-user folder", "perUserFolder", game.AppDataPath},
          {"Output folder", "outputFolder", game.OutputDataPath},
          {"Problem", "problem", game.DetectionError, false}};
}

void WriteField(std::ostream& out, const TGameField& field) {
  // Must be at least as long as the longest label, or the unsigned subtraction below wraps around.
  // "Per-user folder" has 15 characters and gets one space, "Root" gets 12.
  constexpr std::size_t kLabelWidth = 16;
  if (field.Value.empty() && !field.ShownWhenEmpty) return;
  out << "    " << field.Label << ':' << std::string(kLabelWidth - field.Label.size(), ' ')
      << (field.Value.empty() ? "(none)" : field.Value) << '\n';
}

void WriteGame(std::ostream& out, std::size_t row, const games::TVeskGame& game) {
  out << '[' << row << "] " << game.ShortName << " - " << game.Name << ": ";
  // The row number decides this, not the content, so the placeholder must stay first in the table.
  if (row == 0) {
    out << "placeholder of the game selection list, not detected\n";
    return;
  }
  out << (game.isValidPath ? "valid" : "not found") << '\n';
  for (const TGameField& field : GameFields(game)) WriteField(out, field);
}

nlohmann::json GameJson(const games::TVeskGame& game) {
  nlohmann::json entry = {
      {"shortName", game.ShortName}, {"name", game.Name}, {"found", game.isValidPath}};
  // An empty value becomes null and its key stays, so every entry has the same keys whether the
  // game was found or not.
  for (const TGameField& field : GameFields(game))
    entry[std::string(field.Key)] =
        field.Value.empty() ? nlohmann::json(nullptr) : nlohmann::json(field.Value);
  return entry;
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
  // Shared with the callback, which runs after this function has returned; the parser writes the
  // flag through a reference to the same bool.
  auto json = std::make_shared<bool>(false);
  AddJsonFlag(*command, *json);
  command->callback([json] {
    const payloads::TPayloads payloads;
    const games::TGameList games =
        games::BuildGameTable(games::TGameEnvironment::System(), payloads);
    if (*json)
      PrintJson(GameListJson(games));
    else
      WriteGameList(std::cout, games);
  });
}

void AddPayloadCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "payload", "Write one embedded payload (stub plugin or INI fragment) to a file");
  auto component = std::make_shared<std::string>();
  auto file = std::make_shared<std::string>();
  // The component names are read when the command is registered, so the help text lists what the
  // program really holds.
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

// Starts at 1 to leave out the placeholder, so index 0 of the JSON array is row 1 of the text
// listing.
nlohmann::json GameListJson(const games::TGameList& games) {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t row = 1; row < games.size(); ++row) list.push_back(GameJson(*games[row]));
  // The inner braces are a key and its value, which the JSON library reads as an object with the
  // single key "games".
  return {{"games", std::move(list)}};
}

// Returns the number of bytes in the component. An unknown name throws before the file is touched,
// and the message lists the valid names.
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
