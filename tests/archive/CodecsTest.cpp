/*
 * Tests the zlib and LZ4 codecs at the level of bytes: what the compressed streams look like, how
 * much room decoding needs, and which error each kind of damage gives. The compressors append to a
 * vector that the caller owns, while the decompressors fill a buffer whose size the caller must
 * choose beforehand. Results are checked with separate helpers from the test support, so a mistake
 * shared by both directions of a codec would still show. The last test covers the fixed-size
 * memory stream.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "archive/Codecs.h"
#include "tests/archive/ArchiveTestSupport.h"

namespace vesk {
namespace {

using test::Bytes;
using test::ErrorOf;

// Takes `a` by value, so the caller's first buffer stays as it was.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CodecsTest, ZLibStreamHasDefaultLevelHeaderAndInflatesWithZLib) {
  // The three inputs are a run of zeros, a large block and nothing at all; even empty input must
  // give a full stream with its header.
  for (const Bytes& input : {Bytes(32, 0), test::MakeBytes(200'000, 1), Bytes{}}) {
    Bytes packed;
    CompressZLib(input, packed);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0x9C);
    EXPECT_EQ(test::ZLibInflate(packed, input.size()), input);
  }
}

TEST(CodecsTest, ZLibCompressionAppendsAfterExistingOutput) {
  Bytes packed{1, 2, 3};
  // The three bytes already present must survive, so the stream starts at offset 3.
  CompressZLib(Bytes(100, 'x'), packed);
  EXPECT_EQ(packed[2], 3);
  EXPECT_EQ(test::ZLibInflate(Bytes(packed.begin() + 3, packed.end()), 100), Bytes(100, 'x'));
}

TEST(CodecsTest, ZLibDecompressionFailuresCarryZLibTexts) {
  const Bytes input = test::MakeBytes(5000, 2);
  Bytes packed;
  CompressZLib(input, packed);

  Bytes exact(input.size());
  EXPECT_EQ(DecompressZLib(packed, exact), input.size());
  EXPECT_EQ(exact, input);
  // Room for 5010 bytes is no error: the result is the 5000 bytes produced, which the caller needs
  // to know where the data ends.
  Bytes roomier(input.size() + 10);
  EXPECT_EQ(DecompressZLib(packed, roomier), input.size());  // the stream may end inside

  Bytes shorter(input.size() - 1);
  EXPECT_EQ(ErrorOf([&] { DecompressZLib(packed, shorter); }), "Buffer error");
  Bytes damaged = packed;
  damaged[0] = 0x00;  // a broken zlib header
  EXPECT_EQ(ErrorOf([&] { DecompressZLib(damaged, exact); }), "Data error");
  const Bytes truncated(packed.begin(), packed.begin() + packed.size() / 2);
  EXPECT_EQ(ErrorOf([&] { DecompressZLib(truncated, exact); }), "Buffer error");
}

// "Buffer error" has two causes that call for different words: the stream's bytes running out
// (even when the room is full by then, as when only its checksum is cut) or the room running out.
TEST(CodecsTest, ABufferErrorSaysWhetherTheStreamOrTheRoomRanOut) {
  const Bytes input = test::MakeBytes(5000, 7);
  Bytes packed;
  CompressZLib(input, packed);
  struct Case {
    const char* what;
    // The case passes only this many leading bytes of the stream to the decoder.
    std::size_t packedLength;
    std::size_t room;
    bool cutShort;
    std::optional<std::size_t> produced;  // how far a cut stream gets depends on the encoder
  };
  // In the first case all 5000 bytes come out, yet the stream still lacks part of its checksum, so
  // it counts as cut short. In the last case the stream is cut as well, but 10 bytes of room fill
  // up long before the cut is reached, so the room is to blame.
  const Case cases[] = {
      {"last checksum byte missing", packed.size() - 1, 5000, true, 5000},
      {"half the stream missing", packed.size() / 2, 5000, true, std::nullopt},
      {"room one byte short", packed.size(), 4999, false, 4999},
      {"room full before the cut", packed.size() / 2, 10, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes room(c.room);
    try {
      DecompressZLib(std::span(packed).first(c.packedLength), room);
      ADD_FAILURE() << "no error";
    } catch (const EZLibBufferError& e) {
      EXPECT_STREQ(e.what(), "Buffer error");
      EXPECT_EQ(e.CutShort, c.cutShort);
      EXPECT_LE(e.Produced, c.room);
      if (c.produced) {
        EXPECT_EQ(e.Produced, *c.produced);
      }
    }
  }
  // With only the checksum wrong, all the data inflates before the mismatch is noticed. The short
  // text stays in what(), and zlib's own detail goes to Reason.
  Bytes damaged = packed;
  damaged[packed.size() - 1] ^= 0xFF;  // the checksum's last byte
  Bytes room(5000);
  try {
    DecompressZLib(damaged, room);
    ADD_FAILURE() << "no error";
  } catch (const EZLibDataError& e) {
    EXPECT_STREQ(e.what(), "Data error");
    EXPECT_EQ(e.Reason, "incorrect data check");
  }
}

TEST(CodecsTest, LZ4FrameHeaderEndMarkAndChecksum) {
  // 9,000,000 bytes exceed the largest LZ4 block of 4 MiB, so that frame has to hold several
  // blocks.
  for (const Bytes& input : {test::MakeBytes(100, 3), test::MakeBytes(9'000'000, 4), Bytes{}}) {
    Bytes packed;
    CompressLZ4(input, packed);
    // An empty frame is the shortest: 7 bytes of header, 4 of end mark and 4 of checksum make 15.
    ASSERT_GE(packed.size(), 15u);
    EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 6),
              (Bytes{0x04, 0x22, 0x4D, 0x18, 0x64, 0x70}));
    EXPECT_EQ(test::ReadU32(packed, packed.size() - 8), 0u);  // end mark
    EXPECT_EQ(test::ReadU32(packed, packed.size() - 4), test::XXH32(input));
    EXPECT_EQ(test::LZ4FrameDecode(packed, input.size()), input);
  }
}

TEST(CodecsTest, LZ4DecodingNeedsTheExactSize) {
  const Bytes input = test::MakeBytes(1000, 5);
  Bytes packed;
  CompressLZ4(input, packed);
  Bytes exact(input.size());
  DecompressLZ4(packed, exact);
  EXPECT_EQ(exact, input);
  // Unlike zlib decoding, one byte too much room (1001) fails just as one too little (999) does.
  for (std::size_t size : {input.size() - 1, input.size() + 1}) {
    Bytes wrong(size);
    EXPECT_EQ(ErrorOf([&] { DecompressLZ4(packed, wrong); }), "lz4 decompression size mismatch");
  }
  Bytes damaged = packed;
  damaged[damaged.size() - 1] ^= 0xFF;  // content checksum
  EXPECT_EQ(ErrorOf([&] { DecompressLZ4(damaged, exact); }), "lz4 decompression size mismatch");
}

TEST(CodecsTest, LZ4DecodesConcatenatedAndSkippableFrames) {
  const Bytes first = test::MakeBytes(700, 6);
  const Bytes second = test::MakeBytes(300, 7);
  Bytes packed;
  CompressLZ4(first, packed);
  // A skippable frame: four bytes of magic, the length 3 in little-endian order, then three bytes
  // of content that must not reach the output.
  const Bytes skippable{0x50, 0x2A, 0x4D, 0x18, 3, 0, 0, 0, 9, 9, 9};
  packed.insert(packed.end(), skippable.begin(), skippable.end());
  CompressLZ4(second, packed);
  Bytes out(first.size() + second.size());
  DecompressLZ4(packed, out);
  EXPECT_EQ(out, Concat(first, second));
}

// Each thread keeps its compressors from call to call: what it compressed before, and at which
// level, must not change the bytes of the next stream.
TEST(CodecsTest, AThreadsKeptCompressorsGiveTheBytesOfFreshOnes) {
  using TCompress = void (*)(std::span<const std::uint8_t>, std::vector<std::uint8_t>&, int);
  struct Case {
    const char* codec;
    // A call through a function pointer can't use default arguments, so the level is always
    // passed.
    TCompress compress;
    int level;
    int otherLevel;  // a fast level, in between
  };
  const Bytes inputs[] = {test::MakeBytes(9'000'000, 8), test::MakeBytes(70'000, 9),
                          test::MakeBytes(70'000, 10, false), Bytes(5000, 'a')};
  // A new thread starts without kept compressors. The join ends it before the call returns, so
  // work may capture locals by reference.
  const auto onNewThread = [](const auto& work) { std::thread(work).join(); };
  for (const Case& c :
       {Case{"zlib", CompressZLib, kZLibDefaultLevel, 1}, Case{"lz4", CompressLZ4, kLZ4Level, 1}}) {
    SCOPED_TRACE(c.codec);
    std::vector<Bytes> fresh;
    for (const Bytes& input : inputs)
      onNewThread([&] { c.compress(input, fresh.emplace_back(), c.level); });
    std::vector<Bytes> kept;
    onNewThread([&] {
      for (std::size_t i = 0; i < std::size(inputs); ++i) {
        Bytes other;
        // Leaves the kept compressor with other data and another level behind it just before the
        // stream that counts. The index wraps, so the last input is preceded by the first.
        c.compress(inputs[(i + 1) % std::size(inputs)], other, c.otherLevel);
        c.compress(inputs[i], kept.emplace_back(), c.level);
      }
    });
    EXPECT_TRUE(kept == fresh);
  }
}

// The stream works directly on the caller's block and shortens what doesn't fit: from position 4
// of 10 a write of 16 bytes stores 6, and from position 8 a read of 20 returns 2.
TEST(CodecsTest, PreallocatedStreamNeverGrows) {
  Bytes block(10, 0);
  TPreallocatedMemoryStream stream(block.data(), block.size());
  stream.Seek(4);
  const Bytes input(16, 0xAB);
  EXPECT_EQ(stream.Write(input.data(), input.size()), 6u);
  EXPECT_EQ(block, (Bytes{0, 0, 0, 0, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}));
  Bytes back(20);
  stream.Seek(8);
  EXPECT_EQ(stream.Read(back.data(), back.size()), 2u);
}

}  // namespace
}  // namespace vesk
