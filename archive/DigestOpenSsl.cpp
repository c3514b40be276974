/*
 * Implements TMd5 with OpenSSL's EVP interface: the constructor starts the digest, Update adds
 * bytes in order and Finish yields the result. An OpenSSL failure throws EBSArchiveError.
 */
#include <openssl/evp.h>

#include "archive/ArchiveError.h"
#include "archive/Md5.h"

namespace vesk {

struct TMd5::TState {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> Context{EVP_MD_CTX_new(), EVP_MD_CTX_free};
};

TMd5::TMd5() : fState(std::make_unique<TState>()) {
  if (!fState->Context || EVP_DigestInit_ex(fState->Context.get(), EVP_md5(), nullptr) != 1)
    throw EBSArchiveError("MD5 digest failed");
}

// Defaulted here because TState is a complete type only from its definition above.
TMd5::~TMd5() = default;

void TMd5::Update(std::span<const std::uint8_t> data) {
  if (EVP_DigestUpdate(fState->Context.get(), data.data(), data.size()) != 1)
    throw EBSArchiveError("MD5 digest failed");
}

TDigest TMd5::Finish() {
  TDigest digest{};
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(fState->Context.get(), digest.data(), &size) != 1 || size != digest.size())
    throw EBSArchiveError("MD5 digest failed");
  return digest;
}

}  // namespace vesk
