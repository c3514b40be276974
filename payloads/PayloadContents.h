#pragma once
// The nine files the tool deploys, described field by field. Only the build-time generator uses
// this; the program carries the result in compressed form (EmbeddedPayloads).
#include <cstdint>
#include <string_view>
#include <vector>

namespace vesk::payloads {

struct TPayloadSource {
  std::string_view Component;
  std::vector<std::uint8_t> Contents;
};

// In the order of the game table.
std::vector<TPayloadSource> PayloadSources();

}  // namespace vesk::payloads
