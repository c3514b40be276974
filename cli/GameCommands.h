#pragma once
// `games`: the game profiles as this machine's registry (or Wine and Proton prefixes) detects them,
// with where each was found.
// `payload <component> <file>`: writes one embedded payload, for checking it by hand.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

#include "games/GameTable.h"
#include "payloads/Payloads.h"

namespace vesk::cli {

// Both commands throw on failure, for main to print.
void AddGameCommands(CLI::App& app);

// The listing `games` prints: one block per profile, labels aligned.
void WriteGameList(std::ostream& out, const games::TGameList& games);
// The same facts for `games --json`: {"games": [...]}, the placeholder row left out, an empty
// field as null.
nlohmann::json GameListJson(const games::TGameList& games);

// Saves the component's contents to the file and returns their size. An unknown component throws
// std::invalid_argument listing the valid names.
std::size_t WritePayload(const payloads::TPayloads& payloads, std::string_view component,
                         const std::filesystem::path& file);

}  // namespace vesk::cli
