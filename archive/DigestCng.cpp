#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <algorithm>

#include "archive/ArchiveError.h"
#include "archive/Digest.h"

namespace vesk {
namespace {

// One provider for the life of the program: opening it costs far more than hashing a small file,
// and a provider handle may be used by several threads at once.
BCRYPT_ALG_HANDLE Md5Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, BCRYPT_MD5_ALGORITHM, nullptr, 0)))
      return BCRYPT_ALG_HANDLE{nullptr};
    return opened;
  }();
  return provider;
}

// BCryptHashData takes 32-bit lengths.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

TDigest DigestData(std::span<const std::uint8_t> data) {
  const BCRYPT_ALG_HANDLE provider = Md5Provider();
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (provider == nullptr ||
      !BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0)))
    throw EBSArchiveError("MD5 digest failed");
  TDigest digest{};
  bool ok = true;
  for (std::size_t done = 0; ok && done < data.size(); done += kMaxChunk) {
    const auto chunk = static_cast<ULONG>(std::min(data.size() - done, kMaxChunk));
    ok = BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<PUCHAR>(data.data() + done), chunk, 0));
  }
  ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), digest.size(), 0));
  BCryptDestroyHash(hash);
  if (!ok) throw EBSArchiveError("MD5 digest failed");
  return digest;
}

}  // namespace vesk
