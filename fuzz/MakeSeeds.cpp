// vesk_fuzz_seeds <folder>: writes the starting corpus of the fuzzers whose inputs are binary:
// small archives of every kind the engine has, uncompressed and compressed, into <folder>/archive,
// and textures of the formats a texture archive holds, flat and cube, into <folder>/texture.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/BSArchive.h"
#include "archive/DDS.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(std::size_t size, char seed) {
  Bytes data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(seed + (i * 7 % 13));
  return data;
}

// Meshes and scripts (a shared content, files under and over the compression threshold) and a
// textures-only set, which makes version 104 and 105 archives embed names in their data.
const std::map<std::string, std::map<std::string, Bytes>> kFileSets = {
    {"mixed",
     {{"meshes\\a.nif", Text(40, 'a')},
      {"meshes\\b.nif", Text(10, 'b')},
      {"meshes\\copy.nif", Text(40, 'a')},
      {"scripts\\sub\\c.pex", Text(300, 'c')}}},
    {"textures", {{"textures\\a.dds", Text(64, 'd')}, {"textures\\b.dds", Text(5, 'e')}}},
};

// A BC1 texture of the given shape with its whole mip chain (zero pixels, so compressed seeds
// of large textures stay small).
Bytes Texture(std::uint16_t size, std::uint8_t mips) {
  vesk::TBSFileFO4 shape;
  shape.Width = shape.Height = size;
  shape.NumMips = mips;
  shape.DXGIFormat = 71;
  const auto header = vesk::RebuildDDSHeader(shape);
  Bytes data(header.begin(), header.end());
  for (std::uint32_t level = 0, side = size; level < mips; ++level, side = std::max(side / 2, 4u))
    data.resize(data.size() + side * side / 2);
  return data;
}

const std::map<std::string, Bytes> kTextures = {{"textures\\small.dds", Texture(16, 1)},
                                                {"textures\\big\\large.dds", Texture(512, 3)}};

void AnswerFromHeaders(vesk::TBSArchive&, const std::string& aFileName, vesk::TDDSInfo& aInfo) {
  const vesk::TDDSTexture texture = vesk::InspectDDS(kTextures.at(aFileName), aFileName);
  aInfo = {texture.Width, texture.Height, texture.NumMips};
}

void WriteSeed(const std::filesystem::path& path, vesk::TBSArchiveType type,
               const std::map<std::string, Bytes>& files, bool compress) {
  vesk::TBSArchive archive;
  archive.SetCompress(compress);
  archive.SetShareData(true);
  archive.SetDDSInfoProc(AnswerFromHeaders);
  std::vector<std::string> names;
  for (const auto& [name, data] : files) names.push_back(name);
  archive.CreateArchive(path.string(), type, names);
  for (const auto& [name, data] : files) archive.AddFile(name, data);
  archive.Save();
}

}  // namespace

bool BlockCompressed(std::uint8_t format) {
  return (format >= 70 && format <= 84) || (format >= 94 && format <= 99);
}

// A texture file of the format with its whole mip chain, six faces for a cube map.
Bytes TextureFile(std::uint8_t format, std::uint16_t size, std::uint8_t mips, bool cube) {
  vesk::TBSFileFO4 shape;
  shape.Width = shape.Height = size;
  shape.NumMips = mips;
  shape.DXGIFormat = format;
  shape.CubeMaps = cube ? vesk::kCubeMapsCube : vesk::kCubeMapsFlat;
  const auto header = vesk::RebuildDDSHeader(shape);
  Bytes data(header.begin(), header.end());
  const unsigned bits = vesk::BitsPerPixel(format);
  for (int face = 0; face < (cube ? 6 : 1); ++face)
    for (std::uint32_t level = 0, side = size; level < mips; ++level, side = std::max(side / 2, 1u)) {
      const std::uint32_t pixels = BlockCompressed(format) ? ((side + 3) / 4) * ((side + 3) / 4) * 16
                                                           : side * side;
      data.resize(data.size() + pixels * bits / 8, static_cast<std::uint8_t>(level * 17 + face));
    }
  return data;
}

int WriteTextureSeeds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  int written = 0;
  for (const std::uint8_t format : {28, 61, 71, 72, 74, 77, 80, 83, 87, 88, 98, 99})
    for (const bool cube : {false, true}) {
      const Bytes data = TextureFile(format, 8, 3, cube);
      const auto name = std::to_string(format) + (cube ? "-cube" : "-flat") + ".dds";
      std::FILE* out = std::fopen((folder / name).string().c_str(), "wb");
      if (out == nullptr) return -1;
      std::fwrite(data.data(), 1, data.size(), out);
      std::fclose(out);
      ++written;
    }
  return written;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vesk_fuzz_seeds <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "archive";
  std::filesystem::create_directories(folder);
  int written = 0;
  std::map<std::string, std::map<std::string, Bytes>> textureSet = {{"dds", kTextures}};
  for (vesk::TBSArchiveType type :
       {vesk::baTES3, vesk::baTES4, vesk::baFO3, vesk::baSSE, vesk::baFO4, vesk::baFO4dds}) {
    for (const auto& [setName, files] : type == vesk::baFO4dds ? textureSet : kFileSets)
      for (bool compress : {false, true}) {
        const std::string name = std::to_string(static_cast<int>(type)) + "-" + setName +
                                 (compress ? "-packed" : "-raw") + ".bin";
        WriteSeed(folder / name, type, files, compress);
        ++written;
      }
  }
  std::printf("%d seed archives in %s\n", written, folder.string().c_str());
  const int textures = WriteTextureSeeds(folder.parent_path() / "texture");
  if (textures < 0) return 1;
  std::printf("%d seed textures in %s\n", textures, (folder.parent_path() / "texture").string().c_str());
  return 0;
}
