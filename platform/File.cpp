#include "platform/File.h"

namespace vesk::platform {

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  TFileHandle file(path, TFileMode::fmOpenReadShared);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(file.Size()));
  data.resize(file.Read(data.data(), data.size()));
  return data;
}

std::span<std::uint8_t> TReadBuffer::Resize(std::size_t size) {
  if (size > fCapacity) {
    fData = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    fCapacity = size;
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
