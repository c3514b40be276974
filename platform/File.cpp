/*
 * Reads files, whole or in part, into memory and copies ranges between open files. A reused buffer
 * keeps its block between calls, so its next use overwrites or frees what an earlier span pointed
 * to. Copying lets the kernel take what it can and sends the remainder through ReadInChunks, which
 * reads by offset into one buffer per thread.
 */
#include "platform/File.h"

#include <algorithm>

#include "platform/Paths.h"
#include "platform/PerThread.h"

namespace vesk::platform {

std::string FileErrorText(std::string_view action, std::string_view file, std::string_view reason) {
  std::string text(action);
  text.append(" \"").append(file).append("\". ").append(reason);
  return text;
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  TFileHandle file(path, TFileMode::fmOpenReadShared);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(file.Size()));
  // A file that shrank after Size() was asked yields fewer bytes, so the unread tail is cut off.
  data.resize(file.Read(data.data(), data.size()));
  return data;
}

std::span<std::uint8_t> TReadBuffer::Resize(std::size_t size) {
  if (size > fCapacity) {
    // Grows by at least half: from a capacity of 100, a request for 120 takes 150 and one for 400
    // takes 400. The old contents are not carried over.
    const std::size_t grown = std::max(size, fCapacity + fCapacity / 2);
    fData.reset();  // the old block goes back before the new one is taken
    fData = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
    fCapacity = grown;
  }
  return {fData.get(), size};
}

void TReadBuffer::Trim() {
  // A block of up to 64 MiB stays for the next file; a larger one is freed whole, along with
  // whatever spans still point into it.
  if (fCapacity <= kKeepLimit) return;
  fData.reset();
  fCapacity = 0;
}

std::span<const std::uint8_t> ReadWholeFile(const std::filesystem::path& path,
                                            TReadBuffer& buffer) {
  TFileHandle file(path, TFileMode::fmOpenReadShared);
  return ReadWholeFile(file, static_cast<std::size_t>(file.Size()), buffer);
}

std::span<const std::uint8_t> ReadWholeFile(const TFileHandle& file, std::size_t size,
                                            TReadBuffer& buffer) {
  const std::span<std::uint8_t> data = buffer.Resize(size);
  return data.first(file.ReadAt(data.data(), data.size(), 0));
}

void TFileHandle::ThrowEndedEarly() const {
  throw EFileError(FileErrorText("Cannot read file", FromFsPath(fPath),
                                 "It holds fewer bytes than when it was opened (it changed, or "
                                 "could not be read)"));
}

bool ReadInChunks(const TFileHandle& file, std::int64_t offset, std::uint64_t length,
                  const std::function<bool(std::span<const std::uint8_t>)>& consume) {
  auto& buffer = PerThread<TReadBuffer, struct TChunkBuffer>();
  const std::span<std::uint8_t> chunk = buffer.Resize(kCopyChunkSize);
  while (length > 0) {
    // A length of 2.5 MiB is asked for as 1 MiB, 1 MiB and 512 KiB.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, chunk.size()));
    const std::size_t got = file.ReadAt(chunk.data(), want, offset);
    // Nothing read while bytes are still due means the file ended; without the throw the loop
    // would never finish.
    if (got == 0) file.ThrowEndedEarly();
    if (!consume(chunk.first(got))) return false;
    offset += static_cast<std::int64_t>(got);
    length -= got;
  }
  return true;
}

bool TFileHandle::CopyFrom(const TFileHandle& source, std::int64_t offset, std::uint64_t length) {
  const std::uint64_t copied = KernelCopy(source, offset, length);
  // If the kernel copied 3 of 10 bytes from offset 5, the buffer takes the other 7 from offset 8.
  offset += static_cast<std::int64_t>(copied);
  length -= copied;
  if (length == 0) return true;
  // What the kernel could not copy goes through a buffer.
  return ReadInChunks(source, offset, length, [this](std::span<const std::uint8_t> chunk) {
    return Write(chunk.data(), chunk.size());
  });
}

}  // namespace vesk::platform
