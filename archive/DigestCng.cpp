#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <algorithm>

#include "archive/ArchiveError.h"
#include "archive/Md5.h"

namespace vesk {
namespace {

[[noreturn]] void ThrowDigestFailed() {
  throw EBSArchiveError("MD5 digest failed");
}

// One provider for the life of the program: opening it costs far more than hashing a small file,
// and a provider handle may be used by several threads at once.
BCRYPT_ALG_HANDLE Md5Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, BCRYPT_MD5_ALGORITHM, nullptr, 0)))
      return BCRYPT_ALG_HANDLE{nullptr};
    return opened;
  }();
  if (provider == nullptr) ThrowDigestFailed();
  return provider;
}

// BCryptHashData takes 32-bit lengths.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

struct TMd5::TState {
  BCRYPT_HASH_HANDLE Hash = nullptr;
};

TMd5::TMd5() : fState(std::make_unique<TState>()) {
  if (!BCRYPT_SUCCESS(BCryptCreateHash(Md5Provider(), &fState->Hash, nullptr, 0, nullptr, 0, 0)))
    ThrowDigestFailed();
}

TMd5::~TMd5() {
  if (fState->Hash != nullptr) BCryptDestroyHash(fState->Hash);
}

void TMd5::Update(std::span<const std::uint8_t> data) {
  for (std::size_t done = 0; done < data.size(); done += kMaxChunk) {
    const auto chunk = static_cast<ULONG>(std::min(data.size() - done, kMaxChunk));
    if (!BCRYPT_SUCCESS(
            BCryptHashData(fState->Hash, const_cast<PUCHAR>(data.data() + done), chunk, 0)))
      ThrowDigestFailed();
  }
}

TDigest TMd5::Finish() {
  TDigest digest{};
  if (!BCRYPT_SUCCESS(BCryptFinishHash(fState->Hash, digest.data(), digest.size(), 0)))
    ThrowDigestFailed();
  return digest;
}

}  // namespace vesk
