/*
 * Inflates a zlib stream into room of the recorded size and turns a wrong length into a note to
 * the target instead of a failure. Whatever the outcome, the room ends up filled, with zeros where
 * the stream gave nothing; other decoding errors pass through to the caller.
 */
#include "archive/GameInflate.h"

#include <algorithm>

#include "archive/Codecs.h"

namespace vesk {

void InflateAsTheGamesDo(std::span<const std::uint8_t> packed, std::span<std::uint8_t> destination,
                         TExtractTarget& target) {
  const std::size_t size = destination.size();
  std::size_t produced = 0;
  try {
    produced = DecompressZLib(packed, destination);
    if (produced < size) target.Tolerate(ZLibShortfall(produced, size));
  } catch (const EZLibBufferError& e) {
    // Capped so that the fill below starts inside the room even if more was produced than fits.
    produced = std::min(e.Produced, size);
    target.Tolerate(e.CutShort ? ZLibCutShort(packed.size(), produced, size) : ZLibOverrun(size));
  }
  // With 60 of 100 bytes produced, bytes 60 to 99 become zeros; a full stream leaves nothing to
  // fill.
  std::fill(destination.begin() + static_cast<std::ptrdiff_t>(produced), destination.end(),
            std::uint8_t{0});
}

std::string ZLibShortfall(std::size_t produced, std::size_t size) {
  return "zlib stream ends after " + std::to_string(produced) + " of " + std::to_string(size) +
         " bytes";
}

std::string ZLibCutShort(std::size_t packedSize, std::size_t produced, std::size_t size) {
  return "zlib stream is cut short: its " + std::to_string(packedSize) +
         " stored bytes run out before its end, after " + std::to_string(produced) + " of " +
         std::to_string(size) + " bytes";
}

std::string ZLibOverrun(std::size_t size) {
  return "zlib stream runs past its recorded size of " + std::to_string(size) + " bytes";
}

}  // namespace vesk
