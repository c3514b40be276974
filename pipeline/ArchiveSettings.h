#pragma once
// The packing options the window gathers for one packing run; each worker keeps its own copy.
#include <cstdint>

namespace vesk::pipeline {

struct TArchiveSettings {
  bool AutoCopy = false;        // copy the results into the game's data folder afterwards
  bool Texture = false;         // this builder writes the texture archive (set by the run)
  bool Compress = false;        // compress file data, unless the scan found sound files
  bool BinShare = false;        // identical contents are stored once
  bool MultiThread = false;     // add files from several threads at once
  bool UseFlags = false;        // apply the two flag overrides below
  bool UseArchive2 = false;     // Fallout 76 textures go to the external packer
  std::uint32_t ArchFlags = 0;  // archive flags override; 0 means none
  std::uint32_t FileFlags = 0;  // file flags override; 0 means none
  bool RegisterPlugin = true;   // list the stub plugin in plugins.txt (build machines have no game)
  bool SplitArchives = true;    // files past an archive's size limit go to further archives
  std::uint64_t SplitLimit = 0;   // bytes; 0: the kind's own (2 GiB for a BSA, none for a BA2)
  bool SeparateTextures = false;  // Skyrim SE and VR: textures in an archive of their own
  bool SoundFree = false;  // this builder's list holds no sound, so sounds elsewhere don't matter
};

}  // namespace vesk::pipeline
