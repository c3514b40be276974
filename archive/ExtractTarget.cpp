#include "archive/ExtractTarget.h"

#include "archive/Codecs.h"
#include "platform/PerThread.h"

namespace vesk {

std::span<std::uint8_t> TExtractBuffer::Output(std::size_t size) {
  // A block's worth of spare room lets the LZ4 decoder write every block straight into place.
  return fOutput.Resize(size + kLZ4MaxBlockSize);
}

void TExtractBuffer::Trim() {
  fOutput.Trim();
  fStored.Trim();
}

std::span<std::uint8_t> TVectorTarget::Output(std::size_t size) {
  fData.resize(size);
  return fData;
}

std::span<std::uint8_t> TVectorTarget::Stored(std::size_t size) {
  return platform::PerThread<platform::TReadBuffer, TVectorTarget>().Resize(size);
}

}  // namespace vesk
