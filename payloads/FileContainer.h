#pragma once
// One file carried inside the program: its contents, always uncompressed in memory, and the
// stored form they are kept in between runs.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::payloads {

class EFileContainerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A named binary property of the stored form: "Data" holds the contents as they are,
// "CompressedData" a zlib stream of them.
struct TStoredProperty {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
};

class TFileContainer {
 public:
  TFileContainer() = default;

  // Whether the stored form compresses the contents.
  bool Compressed() const { return fCompressed; }
  void SetCompressed(bool compressed) { fCompressed = compressed; }

  // A copy of the contents; assigning stores a copy.
  std::vector<std::uint8_t> Data() const { return fData; }
  void SetData(std::span<const std::uint8_t> data) { fData.assign(data.begin(), data.end()); }

  // The contents become exactly the file's bytes. Throws EFileError when it cannot be read.
  void LoadFromFile(const std::filesystem::path& fileName);
  // The contents become the whole stream's bytes, read from its start whatever its position.
  void LoadFromStream(std::istream& stream);
  // Creates or replaces the file (atomically) with the contents. Throws EFileError.
  void SaveToFile(const std::filesystem::path& fileName) const;
  // Writes the contents at the stream's position; empty contents write nothing.
  void SaveToStream(std::ostream& stream) const;
  // A new stream at position 0 over a copy of the contents.
  std::unique_ptr<std::istream> CreateReadStream() const;

  // The stored form: "CompressedData" or "Data" as Compressed says; nothing for empty contents.
  std::optional<TStoredProperty> StoredForm() const;
  // Takes the contents from a stored property. Throws EZlibError for a damaged "CompressedData"
  // and EFileContainerError for a property of another name.
  void LoadStoredForm(std::string_view propertyName, std::span<const std::uint8_t> bytes);

  std::vector<std::uint8_t> WriteCompressedData() const;
  void ReadCompressedData(std::span<const std::uint8_t> stored);

 private:
  bool fCompressed = true;
  std::vector<std::uint8_t> fData;
};

}  // namespace vesk::payloads
