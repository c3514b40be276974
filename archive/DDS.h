#pragma once
// DDS texture files: what a texture archive takes from a file's header when it is added, and the
// packing tool's texture-shape callback.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "archive/ArchiveRecords.h"
#include "archive/DDSHeader.h"
#include "archive/DXGI.h"

namespace vesk {

// What a texture record takes from a DDS file's header.
struct TDDSTexture {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t NumMips = 1;
  std::uint8_t DXGIFormat = 0;
  std::uint16_t CubeMaps = kCubeMapsFlat;
  std::size_t DataOffset = kDDSHeaderSize;  // where the pixel data starts
  std::uint32_t TopMipSize = 0;             // byte length of mip level 0
};

// Reads the header of a complete DDS file; every refusal names aFileName.
TDDSTexture InspectDDS(std::span<const std::uint8_t> aData, std::string_view aFileName);

// The packing tool's texture-shape callback: width, height and mip count from the file's header.
void GetDDSInfo(TBSArchive& aArchive, const std::string& aFileName, TDDSInfo& aInfo);

}  // namespace vesk
