/*
 * Moves a payload's bytes between memory and files, streams or the stored form. fData holds them
 * uncompressed; ZlibCompress runs on the way out to the stored form and ZlibDecompress on the way
 * back. Loads from files, streams and zlib data build the new contents before replacing fData, so
 * one that throws keeps the old contents.
 */
#include "payloads/FileContainer.h"

#include <iterator>
#include <sstream>

#include "payloads/ZlibStream.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"

namespace vesk::payloads {
namespace {

constexpr std::string_view kDataProperty = "Data";
constexpr std::string_view kCompressedDataProperty = "CompressedData";

}  // namespace

void TFileContainer::LoadFromFile(const std::filesystem::path& fileName) {
  fData = platform::ReadWholeFile(fileName);
}

void TFileContainer::LoadFromStream(std::istream& stream) {
  // seekg does nothing on a stream whose failbit is set, as after reading to the end, so the state
  // is cleared first.
  stream.clear();
  stream.seekg(0);
  if (!stream) throw EFileContainerError("Stream cannot be read from its start");
  std::vector<std::uint8_t> data(std::istreambuf_iterator<char>(stream), {});
  if (stream.bad()) throw EFileContainerError("Stream cannot be read");
  fData = std::move(data);
}

void TFileContainer::SaveToFile(const std::filesystem::path& fileName) const {
  platform::WriteFileAtomically(fileName, fData);
}

void TFileContainer::SaveToStream(std::ostream& stream) const {
  // Returning here also means that a stream that has already failed isn't reported for empty
  // contents.
  if (fData.empty()) return;
  stream.write(reinterpret_cast<const char*>(fData.data()),
               static_cast<std::streamsize>(fData.size()));
  if (!stream) throw EFileContainerError("Stream cannot be written");
}

std::unique_ptr<std::istream> TFileContainer::CreateReadStream() const {
  return std::make_unique<std::istringstream>(std::string(fData.begin(), fData.end()));
}

std::optional<TStoredProperty> TFileContainer::StoredForm() const {
  if (fData.empty()) return std::nullopt;
  if (fCompressed)
    return TStoredProperty{std::string(kCompressedDataProperty), WriteCompressedData()};
  return TStoredProperty{std::string(kDataProperty), fData};
}

void TFileContainer::LoadStoredForm(std::string_view propertyName,
                                    std::span<const std::uint8_t> bytes) {
  // The property's name decides the format, not fCompressed, which stays as it is: contents loaded
  // from "Data" may be stored compressed next time.
  if (propertyName == kCompressedDataProperty)
    ReadCompressedData(bytes);
  else if (propertyName == kDataProperty)
    SetData(bytes);
  else
    throw EFileContainerError("Unknown stored property of a file container: " +
                              std::string(propertyName));
}

std::vector<std::uint8_t> TFileContainer::WriteCompressedData() const {
  return ZlibCompress(fData);
}

void TFileContainer::ReadCompressedData(std::span<const std::uint8_t> stored) {
  fData = ZlibDecompress(stored);
}

}  // namespace vesk::payloads
