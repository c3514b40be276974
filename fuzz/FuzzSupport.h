#pragma once
// What every fuzz target shares: a scratch folder of its own process, a way to put the input on
// disk where the code under test reads files, a way to cut one input into several texts, and a
// failed property that stops the run with a message naming it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vesk::fuzz {

// An empty-at-start folder of this fuzzing process, in memory where the system has /dev/shm.
const std::filesystem::path& ScratchFolder();

// Writes the bytes to the file (its folder is made), replacing what it held.
void WriteBytes(const std::filesystem::path& file, std::span<const std::uint8_t> data);
void WriteBytes(const std::filesystem::path& file, std::string_view data);
std::string ReadBytes(const std::filesystem::path& file);

// Stops the run: a property of the code under test does not hold for this input.
[[noreturn]] void Fail(std::string_view property, std::string_view detail = {});
inline void Check(bool holds, std::string_view property, std::string_view detail = {}) {
  if (!holds) Fail(property, detail);
}

// Cuts the input into texts at each occurrence of a separator byte, so one input carries a
// pattern and a name, or a key and a value.
class TInputTexts {
 public:
  TInputTexts(std::span<const std::uint8_t> data, char separator);
  // The next text; empty when the input has no more.
  std::string_view Next();
  // Everything after the texts taken so far.
  std::string_view Rest() const { return fText.substr(std::min(fPos, fText.size())); }

 private:
  std::string_view fText;
  char fSeparator;
  std::size_t fPos = 0;
};

std::string_view AsText(std::span<const std::uint8_t> data);

// Whether the text is well-formed UTF-8, as the program's own texts always are.
bool IsUtf8(std::string_view text);

}  // namespace vesk::fuzz
