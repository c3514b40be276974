// vesk-archive pack-game <SHORTNAME> ...: the window's Create Archive from a shell. Scans the
// game's data folder (or --data) with the built-in banned names, then runs the very same packing
// run into VeskOutput/<game name>/ below the working folder. --exclude gives the window's user
// blacklist; without it the window's default entry applies.
#include <tbb/global_control.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/ConsolePort.h"
#include "cli/FlagOptions.h"
#include "cli/ProgressBar.h"
#include "cli/ThreadsOption.h"
#include "games/GameTable.h"
#include "payloads/Payloads.h"
#include "pipeline/BannedFileNames.h"
#include "pipeline/Workers.h"
#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace vesk::cli {
namespace {

// Filled by the parser and read by PackGame, which turns most of these into
// pipeline::TArchiveSettings.
struct TPackGameOptions {
  std::string ShortName;
  std::string Data;
  bool Compress = false;
  bool Share = false;
  unsigned Threads = 1;
  bool Copy = false;
  bool Archive2 = false;
  bool NoRegister = false;
  TFlagOverrides Flags;
  std::vector<std::string> Excludes;  // the user blacklist; empty: the window's default entry
  bool NoSplit = false;
  std::uint64_t SplitLimitMiB = 0;  // 0: the game's own limit
  bool TexturesArchive = false;
};

// The built-in banned names, then the user blacklist, as the window's scan gets them.
std::vector<std::string> FileFilter(const TPackGameOptions& options) {
  // Entries given with --exclude replace the default user entry instead of adding to it; whoever
  // wants both has to name the default as well. The built-in names stay in either case.
  std::vector<std::string> filter = pipeline::BannedFileNamePaths();
  if (options.Excludes.empty())
    filter.emplace_back(pipeline::kDefaultUserBlacklistEntry);
  else
    filter.insert(filter.end(), options.Excludes.begin(), options.Excludes.end());
  return filter;
}

// Row 0 is the placeholder of the game selection list, never packed for.
games::TVeskGame& FindGame(const games::TGameList& games, const std::string& shortName) {
  // Collects the short names passed on the way, so a failed search can list them all. The returned
  // reference points into the game table, which must outlive it; the const list still gives a
  // changeable game, as PrepareGame needs.
  std::string known;
  for (std::size_t row = 1; row < games.size(); ++row) {
    if (platform::EqualIgnoringAsciiCase(games[row]->ShortName, shortName)) return *games[row];
    known += (known.empty() ? "" : ", ") + games[row]->ShortName;
  }
  throw std::invalid_argument("Unknown game \"" + shortName + "\"; the games are: " + known);
}

// Picks the most specific reason: a recorded detection error first, then a missing root folder,
// and last, with a root folder known, the master file.
std::string NotDetected(const games::TVeskGame& game) {
  std::string reason = game.DetectionError;
  if (reason.empty())
    reason = game.RootFolderPath.empty()
                 ? "no installation is registered"
                 : "its master file " + game.DataFilePath + " does not exist";
  return game.Name + " was not detected: " + reason + ".";
}

// The packer comes with the Fallout 4 installation, as the window finds it.
std::string FindArchive2(const games::TGameList& games) {
  const games::TVeskGame& fallout4 = FindGame(games, "FO4");
  // Both failures start with the same words, but this one says why Fallout 4 is missing, while the
  // next names the path where the program was expected.
  if (!fallout4.isValidPath)
    throw std::runtime_error("Archive2 was not found: " + NotDetected(fallout4));
  const std::string path =
      platform::JoinPath(fallout4.GetRootPath(true), "Tools/Archive2/Archive2.exe");
  if (!platform::FileExists(path))
    throw std::runtime_error("Archive2 was not found: " + path + " does not exist.");
  return path;
}

// Checks the options against the detected game and writes what they change into the game itself:
// the data folder and the packer's path. It must run before the scan, which works from that game.
void PrepareGame(const TPackGameOptions& options, const games::TGameList& games,
                 games::TVeskGame& game) {
  // With --data an undetected game is acceptable, since the files come from the given folder. The
  // path is made absolute, so it no longer depends on the working folder.
  if (!options.Data.empty())
    game.InputDataPath =
        platform::FromFsPath(std::filesystem::absolute(platform::ToFsPath(options.Data)));
  else if (!game.isValidPath)
    throw std::runtime_error(NotDetected(game) + " Use --data <folder> to give a folder to pack.");
  // Checked even when --data is given: the results are copied into the installation, which --data
  // does not replace.
  if (options.Copy && !game.isValidPath)
    throw std::runtime_error("--copy needs the installed game: " + NotDetected(game));
  // Only Fallout 76 hands its textures to the packer; the other games need no Fallout 4 for it.
  if (options.Archive2 && platform::EqualIgnoringAsciiCase(game.ShortName, "FO76"))
    game.ArchivePath = FindArchive2(games);
  // Only a BSA game of kind baSSE gets past this. The message then separates BA2 games from the
  // remaining BSA games.
  if (options.TexturesArchive && (game.isBA2 || game.BSAType != baSSE))
    throw std::invalid_argument("--textures-archive is for Skyrim Special Edition and Skyrim VR; " +
                                game.Name +
                                (game.isBA2 ? " keeps its textures apart already"
                                            : " loads no texture archive of its own"));
}

void PackGame(const TPackGameOptions& options) {
  const payloads::TPayloads payloads;
  // The table is declared before the window state, so it is destroyed after it; state.thisGame
  // points to a game from this table.
  const games::TGameList games = games::BuildGameTable(games::TGameEnvironment::System(), payloads);
  games::TVeskGame& game = FindGame(games, options.ShortName);
  // Flag values and the other options are checked before any worker starts, so a refused option
  // leaves nothing half written.
  CheckFlagOverrides(options.Flags, game.BSAType, game.ShortName);
  PrepareGame(options, games, game);

  // Limits TBB's parallelism for as long as this object lives, so it has to stay in scope through
  // both the scan and the packing.
  const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, options.Threads);
  TConsolePort port(std::cout, StderrIsTerminal());
  pipeline::TVeskWindowState state;
  state.thisGame = &game;
  // Set before the thread starts, as isBuildingArchive is below, so the state already shows a
  // running scan when the worker begins.
  state.isBuildingFileList = true;
  pipeline::StartBuildFileThread(port, state, FileFilter(options));
  // The scan fills archiveList and textureList from its worker; they may be read only after this
  // wait.
  pipeline::WaitForWorkers(state);
  // When the scan finds nothing to pack, the packing stage is skipped. That alone is no failure:
  // the command fails only if errors were logged.
  if (!state.archiveList.empty() || !state.textureList.empty()) {
    pipeline::TArchiveSettings settings;
    settings.AutoCopy = options.Copy;
    settings.Compress = options.Compress;
    settings.BinShare = options.Share;
    // Only tells the pipeline whether to use several threads; the number itself is set by the
    // global_control above.
    settings.MultiThread = options.Threads > 1;
    settings.UseArchive2 = options.Archive2;
    settings.RegisterPlugin = !options.NoRegister;
    settings.UseFlags = options.Flags.Given();
    settings.ArchFlags = options.Flags.ArchiveFlagsValue();
    settings.FileFlags = options.Flags.FileFlagsValue();
    settings.SplitArchives = !options.NoSplit;
    // Mebibytes to bytes: 2048 becomes 2147483648. The option's upper bound of 2^40 gives 2^60,
    // which still fits 64 bits, and 0 stays 0 for the game's own limit.
    settings.SplitLimit = options.SplitLimitMiB << 20;
    settings.SeparateTextures = options.TexturesArchive;
    state.isBuildingArchive = true;
    pipeline::StartArchiveThread(port, state, game, settings);
    pipeline::WaitForWorkers(state);
  }
  // Closes the console output before the error count is turned into an exception, so main's
  // message comes after the run's own lines.
  port.Finish();
  // Errors from the workers arrive as log entries on the port, not as exceptions. Throwing here
  // makes a run with logged errors fail as a command.
  if (port.Errors() > 0)
    throw std::runtime_error("the packing run logged " + std::to_string(port.Errors()) +
                             (port.Errors() == 1 ? " error" : " errors"));
}

}  // namespace

void AddPackGameCommand(CLI::App& app) {
  // The callback holds a copy of this pointer, which keeps the option values alive after this
  // function returns.
  auto options = std::make_shared<TPackGameOptions>();
  CLI::App* command =
      app.add_subcommand("pack-game",
                         "Pack a game's files as the window's Create Archive does, into "
                         "VeskOutput/<game name>/ below the working folder");
  command->add_option("game", options->ShortName, "Short name: TES5, SSE, SSEVR, FO4, FO4VR, FO76")
      ->required();
  command->add_option("--data", options->Data,
                      "Folder to pack instead of the detected game's data folder");
  command->add_flag("--compress", options->Compress, "Compress file data");
  command->add_flag("--share", options->Share, "Store identical contents once");
  AddThreadsOption(*command, options->Threads);
  command->add_flag("--copy", options->Copy, "Copy the results into the game's data folder");
  command->add_flag("--archive2", options->Archive2,
                    "Fallout 76 textures go to Archive2, found with the Fallout 4 installation");
  command->add_flag("--no-register", options->NoRegister, "Leave plugins.txt alone");
  AddFlagOptions(*command, options->Flags);
  // A vector option would otherwise take every following word. With allow_extra_args(false) each
  // --exclude takes one text, so in "--exclude foo SSE" the SSE is still read as the game.
  command
      ->add_option("--exclude", options->Excludes,
                   std::string("Leave out files whose path holds this text (any case, \\ or /); "
                               "repeatable. Without it, ") +
                       pipeline::kDefaultUserBlacklistEntry +
                       " is left out, as in the window's default blacklist")
      ->type_name("TEXT")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](const std::string& text) {
            // CLI11 reads an empty result as acceptance and any other text as the error message.
            // An empty entry is contained in every path, so it would match them all.
            return text.empty() ? std::string("an empty text would leave out every file")
                                : std::string();
          },
          ""));
  // Kept in a variable so that --split-limit can exclude it: giving both options is a parse error.
  auto* noSplit = command->add_flag("--no-split", options->NoSplit,
                                    "Write one archive whatever its size (BSA: 2 GiB at most)");
  // The range starts at 1, so a typed 0 is refused. The field's 0 therefore means only that the
  // option was not given.
  command
      ->add_option("--split-limit", options->SplitLimitMiB,
                   "Start a further archive (and stub plugin) before one passes MIB mebibytes; "
                   "default: 2048 for BSA archives, no limit for BA2")
      ->type_name("MIB")
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40))
      ->excludes(noSplit);
  command->add_flag("--textures-archive", options->TexturesArchive,
                    "Skyrim SE / VR: textures into VeskFile - Textures.bsa, compressed with "
                    "--compress even when sounds keep the main archive uncompressed");
  command->callback([options] { PackGame(*options); });
}

}  // namespace vesk::cli
