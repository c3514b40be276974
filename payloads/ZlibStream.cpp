/*
 * Compresses and inflates whole buffers by running zlib on pieces of at most 32 KiB. Both
 * functions work alike: Feed hands over a piece of input, and Step is repeated until it leaves
 * room in the output buffer, which tells that zlib has used up the piece. Only then may Feed be
 * called again, as it overwrites the input pointer. TZStream frees the zlib state on the way out,
 * exceptions included.
 */
#include "payloads/ZlibStream.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace vesk::payloads {
namespace {

constexpr std::size_t kBufferSize = 32 * 1024;

[[noreturn]] void Fail(const z_stream& z, int result) {
  // zlib sets msg only for some errors; zError gives the general text for the rest.
  throw EZlibError(z.msg ? z.msg : zError(result));
}

// Owns one deflate or inflate state.
class TZStream {
 public:
  explicit TZStream(bool inflating) : fInflating(inflating) {
    const int result =
        inflating ? inflateInit(&fStream) : deflateInit(&fStream, Z_DEFAULT_COMPRESSION);
    if (result != Z_OK) Fail(fStream, result);
  }
  ~TZStream() { fInflating ? inflateEnd(&fStream) : deflateEnd(&fStream); }
  TZStream(const TZStream&) = delete;
  TZStream& operator=(const TZStream&) = delete;

  // Hands zlib the next piece of input, at most one buffer's worth; false when none is left.
  bool Feed(std::span<const std::uint8_t> input, std::size_t& offset) {
    // 70000 bytes go in as 32768, 32768 and 4464, with false returned on the last. Empty input
    // gives one piece of 0 bytes and false.
    const std::size_t chunk = std::min(kBufferSize, input.size() - offset);
    fStream.next_in = const_cast<Bytef*>(input.data() + offset);
    fStream.avail_in = static_cast<uInt>(chunk);
    offset += chunk;
    return offset < input.size();
  }

  // Runs one step into a fresh output buffer and appends what it produced; returns zlib's result.
  int Step(int flush, std::vector<std::uint8_t>& output) {
    std::array<std::uint8_t, kBufferSize> buffer;
    fStream.next_out = buffer.data();
    fStream.avail_out = static_cast<uInt>(buffer.size());
    const int result = fInflating ? inflate(&fStream, flush) : deflate(&fStream, flush);
    output.insert(output.end(), buffer.data(), buffer.data() + (buffer.size() - fStream.avail_out));
    return result;
  }

  bool OutputFull() const { return fStream.avail_out == 0; }
  const z_stream& Stream() const { return fStream; }

 private:
  z_stream fStream{};
  bool fInflating;
};

}  // namespace

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data) {
  TZStream z(false);
  std::vector<std::uint8_t> output;
  std::size_t offset = 0;
  bool more = true;
  while (more) {
    more = z.Feed(data, offset);
    // Z_FINISH goes with the last piece, even an empty one, so empty data still yields a complete
    // stream.
    const int flush = more ? Z_NO_FLUSH : Z_FINISH;
    do {
      const int result = z.Step(flush, output);
      if (result == Z_STREAM_ERROR) Fail(z.Stream(), result);
    } while (z.OutputFull());
  }
  return output;
}

std::vector<std::uint8_t> ZlibDecompress(std::span<const std::uint8_t> stream) {
  TZStream z(true);
  std::vector<std::uint8_t> output;
  std::size_t offset = 0;
  bool more = true;
  while (more) {
    more = z.Feed(stream, offset);
    do {
      int result = z.Step(Z_NO_FLUSH, output);
      if (result == Z_STREAM_END) return output;
      if (result == Z_NEED_DICT) result = Z_DATA_ERROR;
      // Z_BUF_ERROR means no progress without more input: the loop feeds the next piece, or ends
      // if there is none.
      if (result != Z_OK && result != Z_BUF_ERROR) Fail(z.Stream(), result);
    } while (z.OutputFull());
  }
  // All input used up before the stream's end.
  Fail(z.Stream(), Z_BUF_ERROR);
}

}  // namespace vesk::payloads
