#include "archive/Codecs.h"

#include <libdeflate.h>
#include <lz4.h>
#include <lz4frame.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "archive/ArchiveError.h"
#include "platform/PerThread.h"

namespace vesk {
namespace {

LZ4F_preferences_t LZ4FramePreferences(int level) {
  LZ4F_preferences_t prefs{};
  prefs.frameInfo.blockSizeID = LZ4F_max4MB;
  prefs.frameInfo.blockMode = LZ4F_blockIndependent;
  prefs.frameInfo.contentChecksumFlag = LZ4F_contentChecksumEnabled;
  prefs.frameInfo.blockChecksumFlag = LZ4F_noBlockChecksum;
  prefs.frameInfo.frameType = LZ4F_frame;
  prefs.frameInfo.contentSize = 0;
  prefs.frameInfo.dictID = 0;
  prefs.compressionLevel = level;
  prefs.autoFlush = 1;
  return prefs;
}

constexpr std::size_t kLZ4PieceSize = 4 * 1024 * 1024;  // one independent block per piece

// The room CompressLZ4 makes for the header, each piece and the end, added up: the most a frame
// can take, and room enough that the output never grows while the frame is written.
std::size_t LZ4FrameBound(std::size_t size, const LZ4F_preferences_t& prefs) {
  const std::size_t fullPieces = size / kLZ4PieceSize;
  const std::size_t rest = size % kLZ4PieceSize;
  return LZ4F_HEADER_SIZE_MAX + fullPieces * LZ4F_compressBound(kLZ4PieceSize, &prefs) +
         (rest > 0 ? LZ4F_compressBound(rest, &prefs) : 0) + LZ4F_compressBound(0, &prefs);
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct LZ4DecompressionDeleter {
  void operator()(LZ4F_dctx* d) const { LZ4F_freeDecompressionContext(d); }
};

struct LZ4CompressionDeleter {
  void operator()(LZ4F_cctx* c) const { LZ4F_freeCompressionContext(c); }
};

// Kept per thread and reset for every frame: a fresh one would allocate (and fault in) its 4 MiB
// block buffer for every file. Empty when it could not be made.
struct TLZ4Decoder {
  std::unique_ptr<LZ4F_dctx, LZ4DecompressionDeleter> Context = [] {
    LZ4F_dctx* raw = nullptr;
    if (LZ4F_isError(LZ4F_createDecompressionContext(&raw, LZ4F_VERSION))) raw = nullptr;
    return std::unique_ptr<LZ4F_dctx, LZ4DecompressionDeleter>(raw);
  }();
};

// Kept per thread and reused for every frame: a fresh one allocates (and faults in) its
// match-finder tables of a few hundred KiB for every file. Empty when it could not be made.
struct TLZ4Encoder {
  std::unique_ptr<LZ4F_cctx, LZ4CompressionDeleter> Context = [] {
    LZ4F_cctx* raw = nullptr;
    if (LZ4F_isError(LZ4F_createCompressionContext(&raw, LZ4F_VERSION))) raw = nullptr;
    return std::unique_ptr<LZ4F_cctx, LZ4CompressionDeleter>(raw);
  }();
};

// The compressor of the level last asked for, kept per thread for the same reason; compressing
// starts afresh on every call, so the output does not depend on what it compressed before.
class TZLibEncoder {
 public:
  libdeflate_compressor* For(int level) {
    if (!fCompressor || level != fLevel) {
      fCompressor.reset(libdeflate_alloc_compressor(level));
      fLevel = level;
    }
    return fCompressor.get();
  }

 private:
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> fCompressor;
  int fLevel = 0;
};

// Kept per thread: it holds tables of several KiB. Empty when it could not be made.
struct TZLibDecoder {
  std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> Decompressor{
      libdeflate_alloc_decompressor()};
};

[[noreturn]] void ThrowLZ4CompressionError() {
  throw EBSArchiveError("lz4 compression failed");
}
[[noreturn]] void ThrowLZ4Mismatch(std::string reason) {
  throw ELZ4Mismatch(std::move(reason));
}

[[noreturn]] void ThrowLZ4FrameError(std::size_t code) {
  const std::string name = LZ4F_getErrorName(code);
  if (name == "ERROR_contentChecksum_invalid") ThrowLZ4Mismatch("content checksum does not match");
  if (name == "ERROR_blockChecksum_invalid") ThrowLZ4Mismatch("block checksum does not match");
  ThrowLZ4Mismatch("frame cannot be decoded (" + name + ")");
}

// zlib's own inflate decides the exact result of a stream libdeflate refused, so that the error
// text (and the partly inflated output) are those of zlib.
std::size_t InflateWithZLib(std::span<const std::uint8_t> packed,
                            std::span<std::uint8_t> destination) {
  z_stream stream{};
  if (int rc = inflateInit(&stream); rc != Z_OK) throw EBSArchiveError(ZLibMessage(rc));
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = destination.data();
  stream.avail_out = static_cast<uInt>(destination.size());
  const int rc = inflate(&stream, Z_FINISH);
  const std::size_t produced = stream.total_out;
  // A whole stream that fills the room still has its checksum unread, so input used up means
  // the stream was cut, not too long.
  const bool cutShort = stream.avail_in == 0;
  const std::string reason = stream.msg != nullptr ? stream.msg
                             : rc == Z_NEED_DICT   ? "the stream needs a preset dictionary"
                                                   : "the stream cannot be decoded";
  inflateEnd(&stream);
  if (rc == Z_STREAM_END) return produced;
  if (rc == Z_BUF_ERROR) throw EZLibBufferError(produced, cutShort);
  // Any other result that is no failure of zlib itself is a stream it cannot finish.
  if (rc == Z_DATA_ERROR || rc >= 0) throw EZLibDataError(reason);
  throw EBSArchiveError(ZLibMessage(rc));
}

// Decodes one legacy-format stream; returns the bytes produced.
std::size_t DecodeLegacyLZ4(std::span<const std::uint8_t> in, std::size_t& pos,
                            std::span<std::uint8_t> out) {
  constexpr int kLegacyBlock = 8 * 1024 * 1024;
  const auto bound = static_cast<std::uint32_t>(LZ4_compressBound(kLegacyBlock));
  std::size_t produced = 0;
  while (in.size() - pos >= 4) {
    std::uint32_t blockSize;
    std::memcpy(&blockSize, in.data() + pos, 4);
    if (blockSize > bound) break;  // another magic follows
    pos += 4;
    if (blockSize > in.size() - pos) ThrowLZ4Mismatch("legacy block is cut short");
    const int room = static_cast<int>(std::min<std::size_t>(out.size() - produced, kLegacyBlock));
    const int got = LZ4_decompress_safe(reinterpret_cast<const char*>(in.data() + pos),
                                        reinterpret_cast<char*>(out.data() + produced),
                                        static_cast<int>(blockSize), room);
    if (got < 0) ThrowLZ4Mismatch("legacy block cannot be decoded");
    produced += static_cast<std::size_t>(got);
    pos += blockSize;
  }
  return produced;
}

// Decodes one standard or skippable frame starting at `pos`; a frame that does not end
// properly counts as a size mismatch.
std::size_t DecodeLZ4Frame(std::span<const std::uint8_t> in, std::size_t& pos,
                           std::span<std::uint8_t> out) {
  auto& context = platform::PerThread<TLZ4Decoder>().Context;
  if (!context) ThrowLZ4Mismatch("no decoder");
  LZ4F_resetDecompressionContext(context.get());
  std::size_t produced = 0;
  for (;;) {
    std::size_t inSize = in.size() - pos;
    std::size_t outSize = out.size() - produced;
    const std::size_t hint = LZ4F_decompress(context.get(), out.data() + produced, &outSize,
                                             in.data() + pos, &inSize, nullptr);
    if (LZ4F_isError(hint)) ThrowLZ4FrameError(hint);
    pos += inSize;
    produced += outSize;
    if (hint == 0) return produced;
    if (inSize == 0 && outSize == 0)
      ThrowLZ4Mismatch(pos == in.size() ? "frame is cut short"
                                        : "frame holds more than its recorded size");
  }
}

}  // namespace

ELZ4Mismatch::ELZ4Mismatch(std::string reason)
    : EBSArchiveError("lz4 decompression size mismatch"), Reason(std::move(reason)) {}

EZLibDataError::EZLibDataError(std::string reason)
    : EBSArchiveError(ZLibMessage(Z_DATA_ERROR)), Reason(std::move(reason)) {}

EZLibBufferError::EZLibBufferError(std::size_t produced, bool cutShort)
    : EBSArchiveError(ZLibMessage(Z_BUF_ERROR)), Produced(produced), CutShort(cutShort) {}

std::size_t TPreallocatedMemoryStream::Read(void* buffer, std::size_t count) {
  const std::size_t take = std::min(count, fSize - fPosition);
  if (take == 0) return 0;
  std::memcpy(buffer, fData + fPosition, take);
  fPosition += take;
  return take;
}

std::size_t TPreallocatedMemoryStream::Write(const void* buffer, std::size_t count) {
  const std::size_t take = std::min(count, fSize - fPosition);
  if (take == 0) return 0;
  std::memcpy(fData + fPosition, buffer, take);
  fPosition += take;
  return take;
}

const char* ZLibMessage(int code) {
  switch (code) {
    case Z_STREAM_END:
      return "Stream end";
    case Z_NEED_DICT:
      return "Need dictionary";
    case Z_OK:
      return "OK";
    case Z_ERRNO:
      return "File error";
    case Z_STREAM_ERROR:
      return "Stream error";
    case Z_DATA_ERROR:
      return "Data error";
    case Z_MEM_ERROR:
      return "Insufficient memory";
    case Z_BUF_ERROR:
      return "Buffer error";
    case Z_VERSION_ERROR:
      return "Incompatible version";
    default:
      return "Data error";
  }
}

void CompressZLib(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output,
                  int level) {
  libdeflate_compressor* compressor = platform::PerThread<TZLibEncoder>().For(level);
  if (compressor == nullptr) throw EBSArchiveError(ZLibMessage(Z_MEM_ERROR));
  const std::size_t start = output.size();
  output.resize(start + libdeflate_zlib_compress_bound(compressor, input.size()));
  const std::size_t written = libdeflate_zlib_compress(
      compressor, input.data(), input.size(), output.data() + start, output.size() - start);
  if (written == 0) throw EBSArchiveError(ZLibMessage(Z_BUF_ERROR));
  output.resize(start + written);
}

std::size_t DecompressZLib(std::span<const std::uint8_t> packed,
                           std::span<std::uint8_t> destination) {
  auto& decompressor = platform::PerThread<TZLibDecoder>().Decompressor;
  if (!decompressor) throw EBSArchiveError(ZLibMessage(Z_MEM_ERROR));
  std::size_t produced = 0;
  const auto result = libdeflate_zlib_decompress(decompressor.get(), packed.data(), packed.size(),
                                                 destination.data(), destination.size(), &produced);
  if (result == LIBDEFLATE_SUCCESS) return produced;
  return InflateWithZLib(packed, destination);
}

std::size_t ZLibCompressedBound(std::size_t size) {
  // Without a compressor the bound holds for every level.
  return libdeflate_zlib_compress_bound(nullptr, size);
}

std::size_t LZ4CompressedBound(std::size_t size) {
  return LZ4FrameBound(size, LZ4FramePreferences(kLZ4Level));
}

void CompressLZ4(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output,
                 int level) {
  const LZ4F_preferences_t prefs = LZ4FramePreferences(level);
  auto& context = platform::PerThread<TLZ4Encoder>().Context;
  if (!context) ThrowLZ4CompressionError();
  // A file of several pieces gets room for its whole frame at once: growing piece by piece
  // would hold the old and the new block together, half as much memory again.
  if (input.size() > kLZ4PieceSize)
    output.reserve(output.size() + LZ4FrameBound(input.size(), prefs));
  auto append = [&](std::size_t room, auto&& step) {
    const std::size_t start = output.size();
    output.resize(start + room);
    const std::size_t written = step(output.data() + start, room);
    if (LZ4F_isError(written)) ThrowLZ4CompressionError();
    output.resize(start + written);
  };
  append(LZ4F_HEADER_SIZE_MAX, [&](std::uint8_t* out, std::size_t room) {
    return LZ4F_compressBegin(context.get(), out, room, &prefs);
  });
  for (std::size_t pos = 0; pos < input.size(); pos += kLZ4PieceSize) {
    const std::size_t piece = std::min(kLZ4PieceSize, input.size() - pos);
    append(LZ4F_compressBound(piece, &prefs), [&](std::uint8_t* out, std::size_t room) {
      return LZ4F_compressUpdate(context.get(), out, room, input.data() + pos, piece, nullptr);
    });
  }
  append(LZ4F_compressBound(0, &prefs), [&](std::uint8_t* out, std::size_t room) {
    return LZ4F_compressEnd(context.get(), out, room, nullptr);
  });
}

void DecompressLZ4(std::span<const std::uint8_t> packed, std::span<std::uint8_t> destination) {
  DecompressLZ4(packed, destination, destination.size());
}

void DecompressLZ4(std::span<const std::uint8_t> packed, std::span<std::uint8_t> room,
                   std::size_t size) {
  constexpr std::uint32_t kFrameMagic = 0x184D2204;
  constexpr std::uint32_t kLegacyMagic = 0x184C2102;
  std::size_t pos = 0;
  std::size_t total = 0;
  while (packed.size() - pos >= 4) {
    std::uint32_t magic;
    std::memcpy(&magic, packed.data() + pos, 4);
    const auto rest = room.subspan(total);
    if (magic == kLegacyMagic) {
      pos += 4;
      total += DecodeLegacyLZ4(packed, pos, rest);
    } else if (magic == kFrameMagic || (magic & 0xFFFFFFF0u) == 0x184D2A50u) {
      total += DecodeLZ4Frame(packed, pos, rest);
    } else {
      break;
    }
  }
  if (total != size)
    ThrowLZ4Mismatch("frames decode to " + std::to_string(total) + " bytes, the record says " +
                     std::to_string(size));
}

}  // namespace vesk
