// settings.vesk: any file loads; saving what was loaded and loading the saved file gives the same
// sections, keys and values, so a save never changes a setting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/IniFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// Every "key=value" of the saved lines, read through the loaded file, as "[section] key=value".
std::vector<std::string> Values(const vesk::app::TIniFile& ini,
                                const std::vector<std::string>& savedLines) {
  std::vector<std::string> values;
  std::string section;
  for (const std::string& line : savedLines) {
    if (line.starts_with('[') && line.ends_with(']')) {
      section = line.substr(1, line.size() - 2);
    } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
      const std::string key = line.substr(0, equals);
      values.push_back("[" + section + "] " + key + "=" + ini.ReadString(section, key, "\x01"));
    }
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk;
  const std::string path = (fuzz::ScratchFolder() / "settings.vesk").string();
  fuzz::WriteBytes(path, {data, size});
  const app::TIniFile loaded(path);
  const std::vector<std::string> lines = loaded.Lines();
  loaded.UpdateFile();
  const app::TIniFile reloaded(path);
  fuzz::Check(reloaded.Lines() == lines, "a saved file loads as the lines that were saved",
              Joined(lines) + "--- loaded again:\n" + Joined(reloaded.Lines()));
  fuzz::Check(Values(reloaded, lines) == Values(loaded, lines),
              "every value reads the same after a save", Joined(lines));
  return 0;
}
