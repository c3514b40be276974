// vesk_fuzz_seeds <folder>: writes small archives of every kind the engine has into <folder>,
// uncompressed and compressed, as the fuzzer's starting corpus.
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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vesk_fuzz_seeds <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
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
  return 0;
}
