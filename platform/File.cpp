#include "platform/File.h"

namespace vesk::platform {

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  TFileHandle file(path, TFileMode::fmOpenReadShared);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(file.Size()));
  data.resize(file.Read(data.data(), data.size()));
  return data;
}

}  // namespace vesk::platform
