#include "archive/Digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "archive/ArchiveError.h"

namespace vesk {

TDigest DigestData(std::span<const std::uint8_t> data) {
  TDigest digest{};
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != digest.size())
    throw EBSArchiveError("MD5 digest failed");
  return digest;
}

TDigest DigestFile(const platform::TFileHandle& file, std::uint64_t length) {
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                   EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
    throw EBSArchiveError("MD5 digest failed");
  thread_local platform::TReadBuffer buffer;
  const std::span<std::uint8_t> chunk = buffer.Resize(platform::kCopyChunkSize);
  for (std::uint64_t offset = 0; offset < length;) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(length - offset, chunk.size()));
    const std::size_t got = file.ReadAt(chunk.data(), want, static_cast<std::int64_t>(offset));
    if (got == 0) file.ThrowEndedEarly();
    if (EVP_DigestUpdate(context.get(), chunk.data(), got) != 1)
      throw EBSArchiveError("MD5 digest failed");
    offset += got;
  }
  TDigest digest{};
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1 || size != digest.size())
    throw EBSArchiveError("MD5 digest failed");
  return digest;
}

}  // namespace vesk
