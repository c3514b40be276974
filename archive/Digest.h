#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace vesk {

using TDigest = std::array<std::uint8_t, 16>;

// RFC 1321 MD5 of the bytes.
TDigest DigestData(std::span<const std::uint8_t> data);

}  // namespace vesk
