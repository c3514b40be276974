#include "platform/File.h"

#include <algorithm>

namespace vesk::platform {

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  TFileHandle file(path, TFileMode::fmOpenReadShared);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(file.Size()));
  data.resize(file.Read(data.data(), data.size()));
  return data;
}

std::span<std::uint8_t> TReadBuffer::Resize(std::size_t size) {
  if (size > fCapacity) {
    const std::size_t grown = std::max(size, fCapacity + fCapacity / 2);
    fData.reset();  // the old block goes back before the new one is taken
    fData = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
    fCapacity = grown;
  }
  return {fData.get(), size};
}

void TReadBuffer::Trim() {
  if (fCapacity <= kKeepLimit) return;
  fData.reset();
  fCapacity = 0;
}

std::span<const std::uint8_t> ReadWholeFile(const std::filesystem::path& path,
                                            TReadBuffer& buffer) {
  TFileHandle file(path, TFileMode::fmOpenReadShared);
  const std::span<std::uint8_t> data = buffer.Resize(static_cast<std::size_t>(file.Size()));
  return data.first(file.Read(data.data(), data.size()));
}

}  // namespace vesk::platform
