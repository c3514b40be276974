#pragma once
#include <cstdint>

namespace vesk {

// Archive kinds, in the order the games' tools number them.
enum class TBSArchiveType : std::uint8_t {
  baNone,
  baTES3,    // Morrowind BSA
  baTES4,    // BSA version 103 (Oblivion)
  baFO3,     // BSA version 104 (Fallout 3, New Vegas, Skyrim LE)
  baSSE,     // BSA version 105 (Skyrim Special Edition)
  baFO4,     // BA2 general archive
  baFO4dds,  // BA2 texture archive
};
using enum TBSArchiveType;

// The BSA versions 103 to 105: one layout, the flag words and the 4 GiB offsets.
constexpr bool IsSkyrimFamily(TBSArchiveType type) {
  return type == baTES4 || type == baFO3 || type == baSSE;
}

}  // namespace vesk
