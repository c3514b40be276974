/*
 * Gives the archive tests their own means to build and check bytes. The two decoders and XXH32
 * work on stored data without going through TBSArchive, ByteWriter and its helpers put expected
 * bytes together, and the WriteArchive functions make whole archives from a map of names and
 * contents. FileSizeLimit makes writes fail beyond a given file size for as long as the object
 * lives.
 */
#include "tests/archive/ArchiveTestSupport.h"

#include <lz4frame.h>
#include <zlib.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <bit>
#include <csignal>
#include <stdexcept>

namespace vesk::test {

Bytes ZLibInflate(const Bytes& packed, std::size_t size) {
  // The size is an upper bound: a longer result makes uncompress fail and throws, a shorter one is
  // trimmed to its real length.
  Bytes out(size);
  uLongf length = static_cast<uLongf>(size);
  const int rc = uncompress(out.data(), &length, packed.data(), static_cast<uLong>(packed.size()));
  if (rc != Z_OK) throw std::runtime_error("zlib uncompress failed: " + std::to_string(rc));
  out.resize(length);
  return out;
}

Bytes LZ4FrameDecode(const Bytes& packed, std::size_t size) {
  LZ4F_dctx* context = nullptr;
  LZ4F_createDecompressionContext(&context, LZ4F_VERSION);
  // The spare byte exposes a frame longer than expected: one byte too many comes back as a longer
  // result, and more than that leaves the frame unfinished and throws.
  Bytes out(size + 1);
  std::size_t outSize = out.size();
  std::size_t inSize = packed.size();
  const std::size_t rc =
      LZ4F_decompress(context, out.data(), &outSize, packed.data(), &inSize, nullptr);
  LZ4F_freeDecompressionContext(context);
  // A result of 0 means the frame is complete. inSize now holds the number of bytes consumed, so
  // anything left after the frame is an error too.
  if (LZ4F_isError(rc) || rc != 0 || inSize != packed.size())
    throw std::runtime_error("lz4 frame decode failed");
  out.resize(outSize);
  return out;
}

std::uint32_t XXH32(const Bytes& data, std::uint32_t seed) {
  constexpr std::uint32_t p1 = 2654435761u, p2 = 2246822519u, p3 = 3266489917u, p4 = 668265263u,
                          p5 = 374761393u;
  auto round = [](std::uint32_t acc, std::uint32_t lane) {
    return std::rotl(acc + lane * p2, 13) * p1;
  };
  std::size_t i = 0;
  const std::size_t n = data.size();
  std::uint32_t h;
  // Input is taken in blocks of 16 bytes, then in words of 4, then byte by byte: 23 bytes make one
  // block, one word and three single bytes. Anything shorter than 16 skips the four lanes.
  if (n >= 16) {
    std::uint32_t v[4] = {seed + p1 + p2, seed + p2, seed, seed - p1};
    for (; i + 16 <= n; i += 16)
      for (int k = 0; k < 4; ++k) v[k] = round(v[k], ReadU32(data, i + 4 * k));
    h = std::rotl(v[0], 1) + std::rotl(v[1], 7) + std::rotl(v[2], 12) + std::rotl(v[3], 18);
  } else {
    h = seed + p5;
  }
  h += static_cast<std::uint32_t>(n);
  for (; i + 4 <= n; i += 4) h = std::rotl(h + ReadU32(data, i) * p3, 17) * p4;
  for (; i < n; ++i) h = std::rotl(h + data[i] * p5, 11) * p1;
  h ^= h >> 15;
  h *= p2;
  h ^= h >> 13;
  h *= p3;
  h ^= h >> 16;
  return h;
}

ByteWriter& ByteWriter::U8(std::uint8_t v) {
  bytes.push_back(v);
  return *this;
}
ByteWriter& ByteWriter::U32(std::uint32_t v) {
  return Append(LE32(v));
}
// The low half goes first, which together with LE32 makes all eight bytes little-endian.
ByteWriter& ByteWriter::U64(std::uint64_t v) {
  return U32(static_cast<std::uint32_t>(v)).U32(static_cast<std::uint32_t>(v >> 32));
}
ByteWriter& ByteWriter::Text(std::string_view t) {
  return Append(ToBytes(t));
}
ByteWriter& ByteWriter::Append(const Bytes& b) {
  bytes.insert(bytes.end(), b.begin(), b.end());
  return *this;
}

Bytes LE32(std::uint32_t v) {
  // Lowest byte first, each cast keeping the low eight bits: 0x11223344 becomes 44 33 22 11.
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  ByteWriter out;
  for (const Bytes& p : parts) out.Append(p);
  return out.bytes;
}

void WriteArchive(const std::string& path, TBSArchiveType type,
                  const std::map<std::string, Bytes>& files, ArchiveOptions options) {
  TBSArchive archive;
  archive.SetCompress(options.Compress);
  archive.SetShareData(options.ShareData);
  std::vector<std::string> names;
  for (const auto& [name, data] : files) names.push_back(name);
  // The archive has to know all names before the first file is added, so they are collected in a
  // pass of their own.
  archive.CreateArchive(path, type, names);
  for (const auto& [name, data] : files) archive.AddFile(name, data);
  archive.Save();
}

// Writes the archive under plain temporary names of the same length and then overwrites those in
// the finished file. Equal lengths mean that no other byte has to move.
void WriteArchiveWithForeignNames(const std::string& path,
                                  const std::map<std::string, Bytes>& files) {
  std::map<std::string, Bytes> standIns;
  std::vector<std::pair<std::string, std::string>> renames;
  for (const auto& [name, data] : files) {
    // A temporary name is a letter, a backslash and at least one x, which takes three bytes, and
    // the letters a to z allow 26 of them. The third name, if six bytes long, becomes c\xxxx.
    if (name.size() < 3 || renames.size() >= 26) throw std::logic_error("no stand-in for " + name);
    std::string standIn = std::string(1, static_cast<char>('a' + renames.size())) + "\\" +
                          std::string(name.size() - 2, 'x');
    standIns[standIn] = data;
    renames.emplace_back(std::move(standIn), name);
  }
  WriteArchive(path, baFO4, standIns);
  Bytes bytes = ReadFileBytes(path);
  for (const auto& [standIn, name] : renames) {
    const auto at = std::search(bytes.begin(), bytes.end(), standIn.begin(), standIn.end());
    // The text must occur exactly once; otherwise the patch might land in file data instead of the
    // name.
    if (at == bytes.end() ||
        std::search(at + 1, bytes.end(), standIn.begin(), standIn.end()) != bytes.end())
      throw std::logic_error("stand-in not found once: " + standIn);
    std::copy(name.begin(), name.end(), at);
  }
  WriteFileBytes(path, bytes);
}

#ifdef _WIN32
FileSizeLimit::FileSizeLimit(std::uint64_t) {
  // There is no such limit on this platform, so a test that tries to use one stops here.
  throw std::logic_error(kUnsupported);
}

FileSizeLimit::~FileSizeLimit() = default;
#else
FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  fOldLimit = limit.rlim_cur;
  limit.rlim_cur = bytes;
  // Going over the limit raises SIGXFSZ, which would end the process. It is ignored before the
  // limit is lowered, so that the write fails with an error instead. Limit and handler apply to
  // the whole process.
  fOldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit was lowered, so it can be raised again without special rights. It goes
  // back up before the old handler returns.
  limit.rlim_cur = fOldLimit;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, fOldHandler);
}
#endif

}  // namespace vesk::test
