/*
 * Gives fuzz targets scratch files, text views of raw input and a way to stop on a broken
 * property. The views returned by AsText and TInputTexts copy nothing, so the input bytes must
 * outlive them.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/Unicode.h"

namespace vesk::fuzz {

namespace fs = std::filesystem;

// The folder is made on the first call and the same path is returned afterwards.
const fs::path& ScratchFolder() {
  static const fs::path folder = [] {
    const fs::path shm = "/dev/shm";
    const fs::path base = fs::is_directory(shm) ? shm : fs::temp_directory_path();
    fs::path made = base / ("vesk-fuzz-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier process may already have this name.
    fs::remove_all(made);
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

void WriteBytes(const fs::path& file, std::string_view data) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) Fail("the scratch file can be written", file.string());
}

void WriteBytes(const fs::path& file, std::span<const std::uint8_t> data) {
  WriteBytes(file, AsText(data));
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Views need not end in a null byte, hence the explicit lengths; abort makes the fuzzer record the
// input as a crash.
void Fail(std::string_view property, std::string_view detail) {
  std::fprintf(stderr, "\nPROPERTY FAILED: %.*s\n%.*s\n", static_cast<int>(property.size()),
               property.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

TInputTexts::TInputTexts(std::span<const std::uint8_t> data, char separator)
    : fText(AsText(data)), fSeparator(separator) {}

std::string_view TInputTexts::Next() {
  if (fPos >= fText.size()) return {};
  const std::size_t end = std::min(fText.find(fSeparator, fPos), fText.size());
  const std::string_view text = fText.substr(fPos, end - fPos);
  // Steps over the separator. With ',' the input "a,b" gives "a" and position 2, then "b" and
  // position 4, one past the size, which is why Rest clamps. Adjacent separators also give an
  // empty text, so an empty result does not prove the end.
  fPos = end + 1;
  return text;
}

std::string_view AsText(std::span<const std::uint8_t> data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

bool IsUtf8(std::string_view text) {
  // Invalid bytes come back as U+FFFD, so only valid text survives the round trip unchanged.
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text)) == text;
}

}  // namespace vesk::fuzz
