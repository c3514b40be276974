#pragma once
// Buffered binary file stream with the little-endian integer and single-byte text forms the
// archive formats use.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/File.h"

namespace vesk {

class TBaseCachedFileStream {
 public:
  static constexpr std::size_t kBufferSize = 32768;

  TBaseCachedFileStream(const std::filesystem::path& path, platform::TFileMode mode);
  // Write failures name `name` (the archive being written under a temporary path).
  TBaseCachedFileStream(const std::filesystem::path& path, platform::TFileMode mode,
                        std::string name);
  ~TBaseCachedFileStream();
  TBaseCachedFileStream(const TBaseCachedFileStream&) = delete;
  TBaseCachedFileStream& operator=(const TBaseCachedFileStream&) = delete;

  std::int64_t Position() const { return fPosition; }
  std::int64_t Size() const;
  void Seek(std::int64_t position);

  // Reads exactly count bytes or throws "Stream read error".
  void ReadBuffer(void* buffer, std::size_t count);
  // The same at `position`, leaving the buffer and the position alone: several threads may
  // read this way at once.
  void ReadBufferAt(std::int64_t position, std::span<std::uint8_t> buffer) const;
  // Writes all bytes or throws EArchiveWriteError with the system's reason. After one failed
  // write every further one fails the same way: the file is not what was written to it.
  void WriteBuffer(const void* buffer, std::size_t count);
  void WriteBytes(std::span<const std::uint8_t> bytes) { WriteBuffer(bytes.data(), bytes.size()); }
  void WriteZeros(std::int64_t count);
  // Writes `length` bytes of `source` from `offset` on, in bounded chunks; a source that cannot
  // be read throws the file layer's error naming it.
  void CopyFrom(const platform::TFileHandle& source, std::int64_t offset, std::uint64_t length);
  // Copies `length` bytes at `position` of this file to `target`'s position, leaving this
  // stream's buffer and position alone (several threads may copy at once). Returns false when
  // writing `target` fails.
  bool CopyTo(std::int64_t position, std::uint64_t length, platform::TFileHandle& target) const;
  // Writes pending data and closes the file; throws EArchiveWriteError when that fails.
  void Close();
  // Throws the write failure again, if a write has failed.
  void CheckWritable() const;

  std::uint8_t ReadByte();
  std::uint16_t ReadWord();
  std::uint32_t ReadCardinal();
  std::int64_t ReadInt64();
  std::uint64_t ReadUInt64();
  void WriteByte(std::uint8_t value);
  void WriteWord(std::uint16_t value);
  void WriteSmallInt(std::int16_t value);
  void WriteCardinal(std::uint32_t value);
  void WriteInt64(std::int64_t value);
  void WriteUInt64(std::uint64_t value);

  // Text is UTF-8 in the program and single-byte code-page text on disk.
  std::string ReadStringLen(bool Term);
  std::string ReadStringLen16();
  std::string ReadStringTerm();
  void WriteStringLen(std::string_view aValue, bool Term);
  void WriteStringLen16(std::string_view aValue);
  void WriteStringTerm(std::string_view aValue);

 private:
  void FlushWrites();
  [[noreturn]] void FailWrite();
  void FillReadBuffer();
  template <typename T>
  T ReadLE();
  template <typename T>
  void WriteLE(T value);

  platform::TFileHandle fFile;
  std::array<std::uint8_t, kBufferSize> fBuffer{};
  std::int64_t fPosition = 0;     // logical position
  std::int64_t fBufferStart = 0;  // file position of fBuffer[0]
  std::size_t fReadLength = 0;    // valid bytes in fBuffer while reading
  std::size_t fWriteLength = 0;   // pending bytes in fBuffer while writing
  bool fClosed = false;
  std::string fName;          // for messages: the file the user knows
  std::string fWriteFailure;  // the message of the failed write, once one failed
};

}  // namespace vesk
