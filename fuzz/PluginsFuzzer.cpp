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
#include "platform/Registry.h"
#include "platform/TextFile.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Short names whose games write the active form ("*name") or the plain one, .esm or .esl.
constexpr const char* kShortNames[] = {"SSE", "FO4", "TES5", "FO76"};

class TNoRegistry final : public vesk::platform::IRegistry {
 public:
  vesk::platform::TRegistryValue ReadText(std::string_view, std::string_view) const override {
    return {};
  }
  std::string ToNativePath(std::string_view path) const override { return std::string(path); }
};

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
  static const TNoRegistry registry;
  games::TVeskGame game(kShortNames[data[0] % std::size(kShortNames)], "Fuzz Game", baTES4, false,
                        false, {&registry, nullptr});
  game.AppDataPath = (fuzz::ScratchFolder() / "appdata").string();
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
    fuzz::Check(std::ranges::count(plugins, active) >= 1, "each stub's line is there, active",
                stub);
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
