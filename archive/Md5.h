#pragma once
// Incremental MD5 from the system's own crypto library: OpenSSL's libcrypto, or CNG on Windows.
#include <cstdint>
#include <memory>
#include <span>

#include "archive/Digest.h"

namespace vesk {

class TMd5 {
 public:
  // Throws EBSArchiveError "MD5 digest failed" when the library refuses, here and below.
  TMd5();
  ~TMd5();
  TMd5(const TMd5&) = delete;
  TMd5& operator=(const TMd5&) = delete;

  void Update(std::span<const std::uint8_t> data);
  TDigest Finish();

 private:
  struct TState;
  std::unique_ptr<TState> fState;
};

}  // namespace vesk
