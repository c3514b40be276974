#include <openssl/evp.h>

#include "archive/ArchiveError.h"
#include "archive/Digest.h"

namespace vesk {

TDigest DigestData(std::span<const std::uint8_t> data) {
  TDigest digest{};
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != digest.size())
    throw EBSArchiveError("MD5 digest failed");
  return digest;
}

}  // namespace vesk
