#pragma once
// The zlib stream (RFC 1950, default level) that the payloads are stored in.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace vesk::payloads {

// Carries zlib's own message ("incorrect header check", "buffer error", ...).
class EZlibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data);
// Inflates a whole stream; a damaged or truncated stream throws EZlibError.
std::vector<std::uint8_t> ZlibDecompress(std::span<const std::uint8_t> stream);

}  // namespace vesk::payloads
