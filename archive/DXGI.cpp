/*
 * Answers questions about DXGI format numbers: their name, bits per pixel and block layout.
 * PixelLayout recognises block-compressed ranges itself and leaves the rest to BitsPerPixel, while
 * TextureFacts gathers a record's values for display.
 */
#include "archive/DXGI.h"

#include <iterator>

namespace vesk {

std::string DXGIName(std::uint8_t aFormat) {
#define VESK_DXGI_NAME(name) "DXGI_FORMAT_" #name,
  // Expands the same list as the TDXGI enumerators, so a format's number is its index here.
  static constexpr const char* kNames[] = {VESK_DXGI_FORMATS(VESK_DXGI_NAME)};
#undef VESK_DXGI_NAME
  // The list ends at 118, so 119 gives "DXGI format 119".
  if (aFormat < std::size(kNames)) return kNames[aFormat];
  return "DXGI format " + std::to_string(aFormat);
}

std::string TBSFileFO4::DXGIFormatName() const {
  return DXGIName(DXGIFormat);
}

unsigned BitsPerPixel(std::uint8_t aFormat) {
  switch (static_cast<TDXGI>(aFormat)) {
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_R8G8B8A8_SNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8X8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
      return 32;
    // For block-compressed formats this is an average: 16 bytes over 4 x 4 pixels make 8 bits, and
    // 8 bytes make 4.
    case DXGI_FORMAT_R8_UNORM:
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC2_UNORM_SRGB:
    case DXGI_FORMAT_BC3_UNORM:
    case DXGI_FORMAT_BC3_UNORM_SRGB:
    case DXGI_FORMAT_BC5_UNORM:
    case DXGI_FORMAT_BC5_SNORM:
    case DXGI_FORMAT_BC7_UNORM:
    case DXGI_FORMAT_BC7_UNORM_SRGB:
      return 8;
    case DXGI_FORMAT_BC1_UNORM:
    case DXGI_FORMAT_BC1_UNORM_SRGB:
    case DXGI_FORMAT_BC4_UNORM:
    case DXGI_FORMAT_BC4_SNORM:
      return 4;
    default:
      return 0;
  }
}

TPixelLayout PixelLayout(std::uint8_t aFormat) {
  const auto format = static_cast<TDXGI>(aFormat);
  // The range tests rely on each family's numbers being consecutive, here 70 to 72. They also
  // cover typeless and BC6H formats, for which BitsPerPixel returns 0.
  if (format >= DXGI_FORMAT_BC1_TYPELESS && format <= DXGI_FORMAT_BC1_UNORM_SRGB) return {8, 4};
  if (format >= DXGI_FORMAT_BC4_TYPELESS && format <= DXGI_FORMAT_BC4_SNORM) return {8, 4};
  if ((format >= DXGI_FORMAT_BC2_TYPELESS && format <= DXGI_FORMAT_BC3_UNORM_SRGB) ||
      (format >= DXGI_FORMAT_BC5_TYPELESS && format <= DXGI_FORMAT_BC5_SNORM) ||
      (format >= DXGI_FORMAT_BC6H_TYPELESS && format <= DXGI_FORMAT_BC7_UNORM_SRGB))
    return {16, 8};
  return {0, BitsPerPixel(aFormat)};
}

TTextureFacts TextureFacts(const TBSFileFO4& aRecord) {
  return {aRecord.Width,      aRecord.Height,           aRecord.NumMips,
          aRecord.DXGIFormat, aRecord.DXGIFormatName(), aRecord.CubeMaps == kCubeMapsCube};
}

}  // namespace vesk
