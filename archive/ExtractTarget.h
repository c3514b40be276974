#pragma once
// Where extraction puts one file: room for its bytes, and room for the stored bytes read before
// they are decoded.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/File.h"

namespace vesk {

class TExtractTarget {
 public:
  // Room for the file's `size` bytes at its start. It may be longer: decoders may write past
  // `size`, and what lies there is not part of the file.
  virtual std::span<std::uint8_t> Output(std::size_t size) = 0;
  // Room for `size` stored bytes; valid until the next call.
  virtual std::span<std::uint8_t> Stored(std::size_t size) = 0;
  // A fault extraction passes over as the games do: a zlib stream that ends before the recorded
  // length (the rest is zeros) or holds more than it (the excess is dropped). A target that
  // checks the archive throws here instead.
  virtual void Tolerate(std::string_view /*fault*/) {}

 protected:
  ~TExtractTarget() = default;
};

// Buffers one thread reuses from file to file: they grow when a larger file comes and take no
// fresh memory otherwise, so extracting thousands of files costs no page fault per file.
class TExtractBuffer final : public TExtractTarget {
 public:
  std::span<std::uint8_t> Output(std::size_t size) override;
  std::span<std::uint8_t> Stored(std::size_t size) override { return fStored.Resize(size); }
  // Gives back blocks that one huge file grew past the keep limit.
  void Trim();

 private:
  platform::TReadBuffer fOutput;
  platform::TReadBuffer fStored;
};

// The caller's vector, sized to the file exactly; stored bytes go to a buffer of the thread.
class TVectorTarget final : public TExtractTarget {
 public:
  explicit TVectorTarget(std::vector<std::uint8_t>& data) : fData(data) {}
  std::span<std::uint8_t> Output(std::size_t size) override;
  std::span<std::uint8_t> Stored(std::size_t size) override;

 private:
  std::vector<std::uint8_t>& fData;
};

}  // namespace vesk
