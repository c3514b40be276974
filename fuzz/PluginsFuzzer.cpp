// plugins.txt as mod managers and players leave it: whatever the file holds, registering the stub
// plugin keeps every plugin line of the file once and in order, with the stub's line active, in
// the encoding the file was in; registering it again changes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "games/VeskGame.h"
#include "pipeline/PluginsTxt.h"
#include "platform/AsciiCase.h"
#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Short names whose games write the active form ("*name") or the plain one, .esm or .esl.
constexpr const char* kShortNames[] = {"SSE", "FO4", "TES5", "FO76"};

// One game of each short name for the whole run; only its per-user folder is set.
vesk::games::TVeskGame& Game(std::uint8_t choice) {
  static std::vector<vesk::games::TVeskGame> games = [] {
    std::vector<vesk::games::TVeskGame> made;
    for (const char* shortName : kShortNames) {
      made.emplace_back(shortName, "Fuzz Game", vesk::baTES4, false, false);
      made.back().AppDataPath = (vesk::fuzz::ScratchFolder() / "appdata").string();
    }
    return made;
  }();
  return games[choice % games.size()];
}

Lines PluginLines(Lines lines) {
  std::erase_if(lines, [](const std::string& line) { return line.starts_with('#'); });
  return lines;
}

// The lines without the first that names each plugin, in any case; where the game marks active
// plugins with "*", in either form.
Lines WithoutFirst(Lines lines, const Lines& plugins, bool marksActive) {
  for (const std::string& plugin : plugins) {
    const auto found = std::ranges::find_if(lines, [&](const std::string& line) {
      const bool marked = marksActive && line.starts_with('*');
      return vesk::platform::EqualIgnoringAsciiCase(std::string_view(line).substr(marked), plugin);
    });
    if (found != lines.end()) lines.erase(found);
  }
  return lines;
}

// A run's stub plugins: one, or the numbered ones of a split run.
Lines StubPlugins(std::uint8_t choice) {
  const std::string extension = choice & 4 ? ".esl" : ".esm";
  Lines names = {"VeskFile" + extension};
  for (int n = 1; n <= (choice >> 3) % 3; ++n)
    names.push_back("VeskFile" + std::to_string(n) + extension);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk;
  if (size == 0) return 0;
  const games::TVeskGame& game = Game(data[0]);
  const fs::path file = fs::path(game.AppDataPath) / "plugins.txt";
  fuzz::WriteBytes(file, {data + 1, size - 1});
  const platform::TTextFileContents before = platform::ReadTextFileContents(file);

  const Lines stubs = StubPlugins(data[0]);
  pipeline::UpdatePluginsTxt(game, stubs);
  const platform::TTextFileContents after = platform::ReadTextFileContents(file);
  const Lines plugins = PluginLines(after.Lines);
  const bool marksActive = game.ShortName != "TES5";
  for (const std::string& stub : stubs) {
    const std::string active = marksActive ? "*" + stub : stub;
    fuzz::Check(std::ranges::any_of(plugins,
                                    [&](const std::string& line) {
                                      return platform::EqualIgnoringAsciiCase(line, active);
                                    }),
                "each stub's line is there, active", stub);
  }
  fuzz::Check(WithoutFirst(plugins, stubs, marksActive) ==
                  WithoutFirst(PluginLines(before.Lines), stubs, marksActive),
              "every other plugin line is kept once, in order");
  fuzz::Check(after.Encoding == before.Encoding, "the file keeps its encoding");

  const std::string written = fuzz::ReadBytes(file);
  fuzz::Check(!pipeline::UpdatePluginsTxt(game, stubs) && fuzz::ReadBytes(file) == written,
              "registering again changes nothing");
  return 0;
}
