#pragma once
// The payloads as the program carries them: zlib streams, generated at build time from
// PayloadContents by vesk_payload_generator.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vesk::payloads {

inline constexpr std::size_t kPayloadCount = 9;

struct TEmbeddedPayload {
  std::string_view Component;
  std::span<const std::uint8_t> CompressedData;
};

extern const std::array<TEmbeddedPayload, kPayloadCount> kEmbeddedPayloads;

}  // namespace vesk::payloads
