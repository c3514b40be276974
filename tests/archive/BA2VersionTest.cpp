/*
 * Checks that a Fallout 4 archive stamped with version 7 or 8 reads like the one the library
 * itself wrote. For both versions a general and a texture archive are written, the texture is
 * extracted as the reference, and only then are the version fields overwritten on disk. One reader
 * object then loads the two patched files in turn and must report the stamped version and return
 * the same bytes.
 */
#include <gtest/gtest.h>

#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/DDSFixtures.h"

namespace vesk {
namespace {

using test::Bytes;

class BA2VersionTest : public test::TempDirTest {
 protected:
  // The archive at `path` with its version field (bytes 4-7) set to `version`.
  static void PatchVersion(const std::filesystem::path& path, std::uint32_t version) {
    // The whole file is read, changed in memory and written back, so it must be at least 8 bytes
    // long; its length stays the same.
    Bytes file = test::ReadFileBytes(path);
    const Bytes field = test::LE32(version);
    std::copy(field.begin(), field.end(), file.begin() + 4);
    test::WriteFileBytes(path, file);
  }
};

// The current release of the game writes versions 7 and 8 with the layout of version 1.
TEST_F(BA2VersionTest, NextGenVersionsReadAndExtractLikeVersionOne) {
  const std::map<std::string, Bytes> files = {{"meshes\\a.nif", test::MakeBytes(5000, 1)},
                                              {"scripts\\b.pex", test::MakeBytes(300, 2)}};
  const std::map<std::string, Bytes> textures = {
      {"textures\\t.dds", test::MakeTexture({.Width = 1024, .Height = 512, .Mips = 4}, 4, 3)}};
  for (std::uint32_t version : {7u, 8u}) {
    SCOPED_TRACE(version);
    const auto general = Path("general.ba2");
    const auto texture = Path("texture.ba2");
    test::WriteArchive(general.string(), baFO4, files, {.Compress = true});
    test::WriteTextureArchive(texture.string(), textures, {.Compress = true});
    TBSArchive reference;
    reference.LoadFromFile(texture.string());
    const Bytes expectedTexture = reference.ExtractFileData("textures\\t.dds");
    // The reader lets go of the file before PatchVersion rewrites it.
    reference.Close();
    PatchVersion(general, version);
    PatchVersion(texture, version);

    TBSArchive archive;
    archive.LoadFromFile(general.string());
    EXPECT_EQ(archive.ArchiveType(), baFO4);
    EXPECT_EQ(archive.Version(), version);
    for (const auto& [name, data] : files) EXPECT_EQ(archive.ExtractFileData(name), data) << name;

    archive.LoadFromFile(texture.string());
    EXPECT_EQ(archive.ArchiveType(), baFO4dds);
    EXPECT_EQ(archive.Version(), version);
    const Bytes extracted = archive.ExtractFileData("textures\\t.dds");
    EXPECT_EQ(extracted, expectedTexture);
    const Bytes& source = textures.at("textures\\t.dds");
    // Only the pixels, from byte 128 on, are compared with the source: an extracted header may
    // state fields that MakeDDSHeader leaves zero.
    EXPECT_EQ(Bytes(extracted.begin() + 128, extracted.end()),
              Bytes(source.begin() + 128, source.end()));
  }
}

}  // namespace
}  // namespace vesk
