// The bound a split plan relies on: no archive the engine writes is larger than its header,
// folder and file bounds added up, even when compression only makes the data grow.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "archive/StoredSizeBound.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk::test {
namespace {

class StoredSizeBoundTest : public TempDirTest {};

std::uint64_t Bound(TBSArchiveType type, bool compress, const std::map<std::string, Bytes>& files) {
  const TStoredSizeBound bound(type, compress);
  std::uint64_t total = bound.Archive();
  std::set<std::string> folders;
  for (const auto& [name, bytes] : files) {
    const std::string folder = name.substr(0, name.rfind('\\'));
    if (folders.insert(folder).second) total += bound.Folder(folder);
    total += bound.File(name, bytes.size());
  }
  return total;
}

// Random bytes do not shrink: the codecs' growth shows in full. Tiny files stay raw in a BSA;
// a list of textures alone makes a BSA embed every name.
std::map<std::string, Bytes> Incompressible(const std::string& extension) {
  std::map<std::string, Bytes> files;
  std::uint32_t seed = 1;
  for (const char* folder :
       {"meshes\\armor", "meshes\\a very long folder name indeed\\deeper", "textures\\x"})
    for (std::size_t size : {std::size_t{1}, std::size_t{31}, std::size_t{4000},
                             std::size_t{300'000}, std::size_t{(4u << 20) + 17}}) {
      files[std::string(folder) + "\\file" + std::to_string(seed) + extension] =
          MakeBytes(size, seed, false);
      ++seed;
    }
  return files;
}

TEST_F(StoredSizeBoundTest, ArchivesStayWithinTheBound) {
  for (TBSArchiveType type : {baTES3, baTES4, baFO3, baSSE, baFO4})
    for (bool compress : {false, true})
      for (const char* extension : {".nif", ".dds"}) {
        const auto files = Incompressible(extension);
        const std::string path = Path("archive.bin").string();
        WriteArchive(path, type, files, {.Compress = compress});
        const std::uint64_t size = std::filesystem::file_size(path);
        EXPECT_LE(size, Bound(type, compress, files))
            << "kind " << static_cast<int>(type) << " compress " << compress << " " << extension;
        // Not loose beyond the names' share and the codecs' growth.
        EXPECT_GE(size + 2000 + size / 100, Bound(type, compress, files))
            << "kind " << static_cast<int>(type) << " compress " << compress << " " << extension;
      }
}

TEST_F(StoredSizeBoundTest, TextureArchivesStayWithinTheBound) {
  std::map<std::string, Bytes> textures;
  std::uint32_t seed = 1;
  for (std::uint32_t side : {4u, 64u, 512u, 2048u})
    for (std::uint32_t mips : {1u, 6u}) {
      textures["textures\\t" + std::to_string(seed) + ".dds"] =
          MakeDDS({.Width = side, .Height = side, .Mips = mips, .FourCC = "", .BitCount = 32},
                  MipChainSize(side, side, mips, 32), seed, false);
      ++seed;
    }
  for (bool compress : {false, true}) {
    const std::string path = Path("textures.ba2").string();
    WriteTextureArchive(path, textures, {.Compress = compress});
    EXPECT_LE(std::filesystem::file_size(path), Bound(baFO4dds, compress, textures)) << compress;
  }
}

}  // namespace
}  // namespace vesk::test
