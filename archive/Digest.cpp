/*
 * Computes MD5 digests by feeding a fresh TMd5 and finishing it, so calls share no hash state;
 * files are fed chunk by chunk.
 */
#include "archive/Digest.h"

#include "archive/Md5.h"

namespace vesk {

TDigest DigestData(std::span<const std::uint8_t> data) {
  TMd5 md5;
  md5.Update(data);
  return md5.Finish();
}

TDigest DigestFile(const platform::TFileHandle& file, std::uint64_t length) {
  TMd5 md5;
  platform::ReadInChunks(file, 0, length, [&md5](std::span<const std::uint8_t> chunk) {
    md5.Update(chunk);
    return true;
  });
  return md5.Finish();
}

}  // namespace vesk
