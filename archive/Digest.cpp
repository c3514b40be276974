#include "archive/Digest.h"

#include <algorithm>

#include "archive/Md5.h"
#include "platform/PerThread.h"

namespace vesk {

TDigest DigestData(std::span<const std::uint8_t> data) {
  TMd5 md5;
  md5.Update(data);
  return md5.Finish();
}

TDigest DigestFile(const platform::TFileHandle& file, std::uint64_t length) {
  TMd5 md5;
  auto& buffer = platform::PerThread<platform::TReadBuffer, struct TDigestFileBuffer>();
  const std::span<std::uint8_t> chunk = buffer.Resize(platform::kCopyChunkSize);
  for (std::uint64_t offset = 0; offset < length;) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(length - offset, chunk.size()));
    const std::size_t got = file.ReadAt(chunk.data(), want, static_cast<std::int64_t>(offset));
    if (got == 0) file.ThrowEndedEarly();
    md5.Update(chunk.first(got));
    offset += got;
  }
  return md5.Finish();
}

}  // namespace vesk
