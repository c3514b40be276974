#pragma once
// The two compressed forms the archives hold: zlib streams and LZ4 frames.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/ArchiveError.h"

namespace vesk {

constexpr int kZLibDefaultLevel = 6;
constexpr int kLZ4Level = 8;

// A seekable stream over a block the caller owns and has sized; it never grows.
class TPreallocatedMemoryStream {
 public:
  TPreallocatedMemoryStream(void* Ptr, std::size_t Size)
      : fData(static_cast<std::uint8_t*>(Ptr)), fSize(Size) {}
  std::size_t Read(void* buffer, std::size_t count);
  std::size_t Write(const void* buffer, std::size_t count);
  void Seek(std::size_t position) { fPosition = position < fSize ? position : fSize; }
  std::size_t Position() const { return fPosition; }
  std::size_t Size() const { return fSize; }

 private:
  std::uint8_t* fData;
  std::size_t fSize;
  std::size_t fPosition = 0;
};

// Appends the zlib stream (header 78 9C at the default level) of the whole input to `output`.
void CompressZLib(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output,
                  int level = kZLibDefaultLevel);
// zlib's "Buffer error": the stream wants more room than it was given, or its bytes run out
// before its end. Carries how many bytes were inflated before that, and which of the two it was.
class EZLibBufferError : public EBSArchiveError {
 public:
  EZLibBufferError(std::size_t produced, bool cutShort);
  const std::size_t Produced;
  // The stream's bytes ran out before its end (whether or not the room was full by then).
  const bool CutShort;
};

// zlib's "Data error": the stream is damaged. Reason is zlib's own word for the damage ("incorrect
// data check", "invalid distance too far back", ...).
class EZLibDataError : public EBSArchiveError {
 public:
  explicit EZLibDataError(std::string reason);
  const std::string Reason;
};

// Inflates into `destination`; the stream must end inside it. Fails with zlib's text for the
// result ("Data error" as EZLibDataError, "Buffer error" as EZLibBufferError, ...). Returns the
// number of bytes inflated.
std::size_t DecompressZLib(std::span<const std::uint8_t> packed,
                           std::span<std::uint8_t> destination);

// Appends one LZ4 frame (4 MiB independent blocks, content checksum) of the whole input.
void CompressLZ4(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output,
                 int level = kLZ4Level);
// "lz4 decompression size mismatch", the one text of every LZ4 decoding fault; Reason tells
// which fault it was (a wrong content checksum, a cut frame, ...).
class ELZ4Mismatch : public EBSArchiveError {
 public:
  explicit ELZ4Mismatch(std::string reason);
  const std::string Reason;
};

// Decodes concatenated frames (standard, legacy, skippable); fails with ELZ4Mismatch unless
// exactly `destination.size()` bytes come out.
void DecompressLZ4(std::span<const std::uint8_t> packed, std::span<std::uint8_t> destination);
// The largest block of a standard frame. Room this much past the expected size lets every block
// be decoded straight into place instead of through the decoder's own block buffer.
constexpr std::size_t kLZ4MaxBlockSize = 4u << 20;
// The same into `room`, of which the result must fill exactly the first `size` bytes; bytes past
// them may be overwritten.
void DecompressLZ4(std::span<const std::uint8_t> packed, std::span<std::uint8_t> room,
                   std::size_t size);

// The most bytes CompressZLib and CompressLZ4 can append for an input of `size` bytes: what an
// archive can hold at worst for a file it compresses.
std::size_t ZLibCompressedBound(std::size_t size);
std::size_t LZ4CompressedBound(std::size_t size);

// zlib's text for one of its result codes.
const char* ZLibMessage(int code);

}  // namespace vesk
