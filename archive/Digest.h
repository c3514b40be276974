#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/File.h"

namespace vesk {

using TDigest = std::array<std::uint8_t, 16>;

// RFC 1321 MD5 of the bytes.
TDigest DigestData(std::span<const std::uint8_t> data);
// The same of the first `length` bytes of a file, read in bounded chunks; a file that holds fewer
// throws the file layer's error naming it.
TDigest DigestFile(const platform::TFileHandle& file, std::uint64_t length);

}  // namespace vesk
