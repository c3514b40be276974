/*
 * One buffer serves both directions of the stream, holding either bytes read ahead or bytes
 * waiting to be written. Reads flush pending writes before using it, and writes drop what was read
 * ahead, so the two never mix. The logical position is kept apart from the file handle's, which is
 * set again before each write. The integer and text methods all go through ReadBuffer and
 * WriteBuffer. The first write failure is remembered and ends further writing, and Close has to be
 * called to learn of a failure in the last flush.
 */
#include "archive/Streams.h"

#include <algorithm>
#include <cstring>

#include "archive/ArchiveError.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"

namespace vesk {
namespace {

[[noreturn]] void ThrowReadError() {
  throw EBSArchiveError("Stream read error");
}
[[noreturn]] void ThrowTextError() {
  throw EBSArchiveError("Stream write error");
}

// Callers convert before they write, so text the code page cannot hold throws with no byte of its
// field written and without marking the stream as failed.
std::string ToDiskText(std::string_view text) {
  auto ansi = platform::TryToAnsi(text);
  if (!ansi) ThrowTextError();
  return std::move(*ansi);
}

}  // namespace

TBaseCachedFileStream::TBaseCachedFileStream(const std::filesystem::path& path,
                                             platform::TFileMode mode)
    : TBaseCachedFileStream(path, mode, platform::FromFsPath(path)) {}

TBaseCachedFileStream::TBaseCachedFileStream(const std::filesystem::path& path,
                                             platform::TFileMode mode, std::string name)
    : fFile(path, mode), fName(std::move(name)) {}

void TBaseCachedFileStream::FailWrite() {
  // The first failure's message is kept, so later calls report the original cause.
  if (fWriteFailure.empty())
    fWriteFailure = platform::FileErrorText("Cannot write file", fName, fFile.ErrorText());
  throw EArchiveWriteError(fWriteFailure);
}

void TBaseCachedFileStream::CheckWritable() const {
  if (!fWriteFailure.empty()) throw EArchiveWriteError(fWriteFailure);
}

TBaseCachedFileStream::~TBaseCachedFileStream() {
  if (fClosed) return;
  try {
    FlushWrites();
  } catch (...) {
    // The owner closes explicitly to learn of write failures; a destructor must not throw.
  }
}

void TBaseCachedFileStream::Close() {
  if (fClosed) return;
  FlushWrites();
  // Set before the handle is closed, so after a failed close the destructor returns at once.
  fClosed = true;
  if (!fFile.Close()) FailWrite();
}

// Pending bytes may reach past the end on disk: with 100 bytes in the file and 20 pending from
// position 90, the size is 110.
std::int64_t TBaseCachedFileStream::Size() const {
  return std::max(fFile.Size(), fBufferStart + static_cast<std::int64_t>(fWriteLength));
}

// What was read ahead stays valid, so a seek within it costs no new read. Seeking past the end is
// accepted here; a read there then throws.
void TBaseCachedFileStream::Seek(std::int64_t position) {
  if (position < 0) ThrowReadError();
  FlushWrites();
  fPosition = position;
}

void TBaseCachedFileStream::FlushWrites() {
  if (fWriteLength == 0) return;
  CheckWritable();
  const std::size_t length = fWriteLength;
  // Cleared before the write, so bytes that failed are not tried again by the destructor.
  fWriteLength = 0;
  fFile.Seek(fBufferStart);
  if (!fFile.Write(fBuffer.data(), length)) FailWrite();
}

void TBaseCachedFileStream::FillReadBuffer() {
  // Positional, like ReadBufferAt: reads never depend on the handle's own position, which other
  // threads' positional reads may move on some systems.
  fBufferStart = fPosition;
  fReadLength = fFile.ReadAt(fBuffer.data(), fBuffer.size(), fBufferStart);
}

void TBaseCachedFileStream::ReadBuffer(void* buffer, std::size_t count) {
  FlushWrites();
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    const std::int64_t inBuffer = fPosition - fBufferStart;
    // Negative after a seek back before the buffer; at or past fReadLength once its bytes are used
    // up.
    if (inBuffer < 0 || inBuffer >= static_cast<std::int64_t>(fReadLength)) {
      if (count >= fBuffer.size()) {  // large reads bypass the buffer
        fReadLength = 0;
        if (fFile.ReadAt(out, count, fPosition) != count) ThrowReadError();
        fPosition += static_cast<std::int64_t>(count);
        return;
      }
      FillReadBuffer();
      // A short fill is normal near the end of the file; no bytes at all means the end is reached.
      // With 10 bytes left, a read of 16 copies 10, fills again, gets none and throws.
      if (fReadLength == 0) ThrowReadError();
      continue;
    }
    const std::size_t take = std::min(count, fReadLength - static_cast<std::size_t>(inBuffer));
    std::memcpy(out, fBuffer.data() + inBuffer, take);
    out += take;
    count -= take;
    fPosition += static_cast<std::int64_t>(take);
  }
}

// Reads the file itself, so bytes still pending in the write buffer are not seen; they must be
// flushed first.
void TBaseCachedFileStream::ReadBufferAt(std::int64_t position,
                                         std::span<std::uint8_t> buffer) const {
  if (position < 0 || fFile.ReadAt(buffer.data(), buffer.size(), position) != buffer.size())
    ThrowReadError();
}

void TBaseCachedFileStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count == 0) return;  // an empty span may carry a null pointer
  CheckWritable();
  fReadLength = 0;
  if (fWriteLength > 0 && fPosition != fBufferStart + static_cast<std::int64_t>(fWriteLength))
    FlushWrites();
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  // With 32000 bytes pending, 1000 more exceed 32768: the 32000 are flushed and the 1000 start a
  // new buffer. A buffer filled exactly waits for the next write.
  if (fWriteLength + count > fBuffer.size()) {
    FlushWrites();
    if (count >= fBuffer.size()) {  // large writes bypass the buffer
      // Needed even after the flush, which leaves the handle where it was when nothing was
      // pending.
      fFile.Seek(fPosition);
      if (!fFile.Write(in, count)) FailWrite();
      fPosition += static_cast<std::int64_t>(count);
      return;
    }
  }
  // A new run of pending bytes starts here; FlushWrites writes it back at this position.
  if (fWriteLength == 0) fBufferStart = fPosition;
  std::memcpy(fBuffer.data() + fWriteLength, in, count);
  fWriteLength += count;
  fPosition += static_cast<std::int64_t>(count);
}

void TBaseCachedFileStream::CopyFrom(const platform::TFileHandle& source, std::int64_t offset,
                                     std::uint64_t length) {
  if (length == 0) return;
  FlushWrites();
  // FlushWrites returns early when nothing is pending, so an earlier failure has to be checked for
  // here.
  CheckWritable();
  fReadLength = 0;
  fFile.Seek(fPosition);
  if (!fFile.CopyFrom(source, offset, length)) FailWrite();
  fPosition += static_cast<std::int64_t>(length);
}

bool TBaseCachedFileStream::CopyTo(std::int64_t position, std::uint64_t length,
                                   platform::TFileHandle& target) const {
  if (position < 0) ThrowReadError();
  return target.CopyFrom(fFile, position, length);
}

// A count of 10000 goes out as 4096, 4096 and 1808 bytes; zero or a negative count writes nothing.
void TBaseCachedFileStream::WriteZeros(std::int64_t count) {
  static const std::array<std::uint8_t, 4096> kZeros{};
  while (count > 0) {
    const auto take = static_cast<std::size_t>(std::min<std::int64_t>(count, kZeros.size()));
    WriteBuffer(kZeros.data(), take);
    count -= static_cast<std::int64_t>(take);
  }
}

template <typename T>
T TBaseCachedFileStream::ReadLE() {
  std::uint8_t bytes[sizeof(T)];
  ReadBuffer(bytes, sizeof(T));
  std::uint64_t value = 0;
  // Built by shifts, so the host's byte order does not matter: 34 12 on disk gives 0x1234.
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
  return static_cast<T>(value);
}

template <typename T>
void TBaseCachedFileStream::WriteLE(T value) {
  std::uint8_t bytes[sizeof(T)];
  // A negative value is sign-extended, and its low bytes are the ones written: a 16-bit -2 becomes
  // FE FF.
  const auto raw = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
  WriteBuffer(bytes, sizeof(T));
}

std::uint8_t TBaseCachedFileStream::ReadByte() {
  return ReadLE<std::uint8_t>();
}
std::uint16_t TBaseCachedFileStream::ReadWord() {
  return ReadLE<std::uint16_t>();
}
std::uint32_t TBaseCachedFileStream::ReadCardinal() {
  return ReadLE<std::uint32_t>();
}
std::int64_t TBaseCachedFileStream::ReadInt64() {
  return ReadLE<std::int64_t>();
}
std::uint64_t TBaseCachedFileStream::ReadUInt64() {
  return ReadLE<std::uint64_t>();
}
void TBaseCachedFileStream::WriteByte(std::uint8_t value) {
  WriteLE(value);
}
void TBaseCachedFileStream::WriteWord(std::uint16_t value) {
  WriteLE(value);
}
void TBaseCachedFileStream::WriteSmallInt(std::int16_t value) {
  WriteLE(value);
}
void TBaseCachedFileStream::WriteCardinal(std::uint32_t value) {
  WriteLE(value);
}
void TBaseCachedFileStream::WriteInt64(std::int64_t value) {
  WriteLE(value);
}
void TBaseCachedFileStream::WriteUInt64(std::uint64_t value) {
  WriteLE(value);
}

// With Term the length byte counts the terminator too: 04 61 62 63 00 reads as "abc". The last
// byte is dropped whatever its value.
std::string TBaseCachedFileStream::ReadStringLen(bool Term) {
  std::string bytes(ReadByte(), '\0');
  ReadBuffer(bytes.data(), bytes.size());
  if (Term && !bytes.empty()) bytes.pop_back();
  return platform::FromAnsi(bytes);
}

std::string TBaseCachedFileStream::ReadStringLen16() {
  std::string bytes(ReadWord(), '\0');
  ReadBuffer(bytes.data(), bytes.size());
  return platform::FromAnsi(bytes);
}

std::string TBaseCachedFileStream::ReadStringTerm() {
  constexpr std::size_t kMaxLength = 255;
  std::string bytes;
  for (std::uint8_t c = ReadByte(); c != 0; c = ReadByte()) {
    // Up to 255 characters are accepted; a 256th before the terminator throws, so a damaged table
    // cannot make this read on to the end of the file.
    if (bytes.size() == kMaxLength) ThrowReadError();
    bytes += static_cast<char>(c);
  }
  return platform::FromAnsi(bytes);
}

void TBaseCachedFileStream::WriteStringLen(std::string_view aValue, bool Term) {
  const std::string bytes = ToDiskText(aValue);
  WriteByte(static_cast<std::uint8_t>(bytes.size() + (Term ? 1 : 0)));
  WriteBuffer(bytes.data(), bytes.size());
  if (Term) WriteByte(0);
}

void TBaseCachedFileStream::WriteStringLen16(std::string_view aValue) {
  const std::string bytes = ToDiskText(aValue);
  WriteWord(static_cast<std::uint16_t>(bytes.size()));
  WriteBuffer(bytes.data(), bytes.size());
}

void TBaseCachedFileStream::WriteStringTerm(std::string_view aValue) {
  const std::string bytes = ToDiskText(aValue);
  WriteBuffer(bytes.data(), bytes.size());
  WriteByte(0);
}

}  // namespace vesk
