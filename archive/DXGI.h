#pragma once
// DXGI format numbers: their names, the ones a texture archive holds, how their pixels are laid
// out, and the facts of a stored texture as listings show them.
#include <cstdint>
#include <string>

#include "archive/ArchiveRecords.h"

namespace vesk {

// DXGI format numbers as Direct3D numbers them, with the three formats numbered 130-132 there
// moved to 116-118 so that the list has no gaps.
// clang-format off
#define VESK_DXGI_FORMATS(X)                                                                                       \
  /*   0 */ X(UNKNOWN) X(R32G32B32A32_TYPELESS) X(R32G32B32A32_FLOAT) X(R32G32B32A32_UINT)                         \
  /*   4 */ X(R32G32B32A32_SINT) X(R32G32B32_TYPELESS) X(R32G32B32_FLOAT) X(R32G32B32_UINT)                        \
  /*   8 */ X(R32G32B32_SINT) X(R16G16B16A16_TYPELESS) X(R16G16B16A16_FLOAT) X(R16G16B16A16_UNORM)                 \
  /*  12 */ X(R16G16B16A16_UINT) X(R16G16B16A16_SNORM) X(R16G16B16A16_SINT) X(R32G32_TYPELESS)                     \
  /*  16 */ X(R32G32_FLOAT) X(R32G32_UINT) X(R32G32_SINT) X(R32G8X24_TYPELESS)                                     \
  /*  20 */ X(D32_FLOAT_S8X24_UINT) X(R32_FLOAT_X8X24_TYPELESS) X(X32_TYPELESS_G8X24_UINT) X(R10G10B10A2_TYPELESS) \
  /*  24 */ X(R10G10B10A2_UNORM) X(R10G10B10A2_UINT) X(R11G11B10_FLOAT) X(R8G8B8A8_TYPELESS)                       \
  /*  28 */ X(R8G8B8A8_UNORM) X(R8G8B8A8_UNORM_SRGB) X(R8G8B8A8_UINT) X(R8G8B8A8_SNORM)                            \
  /*  32 */ X(R8G8B8A8_SINT) X(R16G16_TYPELESS) X(R16G16_FLOAT) X(R16G16_UNORM)                                    \
  /*  36 */ X(R16G16_UINT) X(R16G16_SNORM) X(R16G16_SINT) X(R32_TYPELESS)                                          \
  /*  40 */ X(D32_FLOAT) X(R32_FLOAT) X(R32_UINT) X(R32_SINT)                                                      \
  /*  44 */ X(R24G8_TYPELESS) X(D24_UNORM_S8_UINT) X(R24_UNORM_X8_TYPELESS) X(X24_TYPELESS_G8_UINT)                \
  /*  48 */ X(R8G8_TYPELESS) X(R8G8_UNORM) X(R8G8_UINT) X(R8G8_SNORM)                                              \
  /*  52 */ X(R8G8_SINT) X(R16_TYPELESS) X(R16_FLOAT) X(D16_UNORM)                                                 \
  /*  56 */ X(R16_UNORM) X(R16_UINT) X(R16_SNORM) X(R16_SINT)                                                      \
  /*  60 */ X(R8_TYPELESS) X(R8_UNORM) X(R8_UINT) X(R8_SNORM)                                                      \
  /*  64 */ X(R8_SINT) X(A8_UNORM) X(R1_UNORM) X(R9G9B9E5_SHAREDEXP)                                               \
  /*  68 */ X(R8G8_B8G8_UNORM) X(G8R8_G8B8_UNORM) X(BC1_TYPELESS) X(BC1_UNORM)                                     \
  /*  72 */ X(BC1_UNORM_SRGB) X(BC2_TYPELESS) X(BC2_UNORM) X(BC2_UNORM_SRGB)                                       \
  /*  76 */ X(BC3_TYPELESS) X(BC3_UNORM) X(BC3_UNORM_SRGB) X(BC4_TYPELESS)                                         \
  /*  80 */ X(BC4_UNORM) X(BC4_SNORM) X(BC5_TYPELESS) X(BC5_UNORM)                                                 \
  /*  84 */ X(BC5_SNORM) X(B5G6R5_UNORM) X(B5G5R5A1_UNORM) X(B8G8R8A8_UNORM)                                       \
  /*  88 */ X(B8G8R8X8_UNORM) X(R10G10B10_XR_BIAS_A2_UNORM) X(B8G8R8A8_TYPELESS) X(B8G8R8A8_UNORM_SRGB)            \
  /*  92 */ X(B8G8R8X8_TYPELESS) X(B8G8R8X8_UNORM_SRGB) X(BC6H_TYPELESS) X(BC6H_UF16)                              \
  /*  96 */ X(BC6H_SF16) X(BC7_TYPELESS) X(BC7_UNORM) X(BC7_UNORM_SRGB)                                            \
  /* 100 */ X(AYUV) X(Y410) X(Y416) X(NV12)                                                                        \
  /* 104 */ X(P010) X(P016) X(420_OPAQUE) X(YUY2)                                                                  \
  /* 108 */ X(Y210) X(Y216) X(NV11) X(AI44)                                                                        \
  /* 112 */ X(IA44) X(P8) X(A8P8) X(B4G4R4A4_UNORM)                                                                \
  /* 116 */ X(P208) X(V208) X(V408)
// clang-format on

#define VESK_DXGI_ENUMERATOR(name) DXGI_FORMAT_##name,
enum class TDXGI : std::uint8_t { VESK_DXGI_FORMATS(VESK_DXGI_ENUMERATOR) };
#undef VESK_DXGI_ENUMERATOR
using enum TDXGI;

// "DXGI_FORMAT_BC1_UNORM" for 71; numbers past the list are named by their value.
std::string DXGIName(std::uint8_t aFormat);

// Bits per pixel of the formats a texture archive accepts; 0 for every other format.
unsigned BitsPerPixel(std::uint8_t aFormat);

// How the pixels of a format are stored: in 4 x 4 blocks of BlockBytes (block-compressed), or
// BitsPerPixel each. Both are 0 for a format whose layout is not known here.
struct TPixelLayout {
  unsigned BlockBytes = 0;
  unsigned BitsPerPixel = 0;
};
TPixelLayout PixelLayout(std::uint8_t aFormat);

constexpr std::uint16_t kCubeMapsFlat = 0x0800;
constexpr std::uint16_t kCubeMapsCube = 0x0801;

// What a stored texture is, for listings and browsers.
struct TTextureFacts {
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t NumMips = 0;
  std::uint8_t DXGIFormat = 0;
  std::string FormatName;  // DXGIName of DXGIFormat
  bool CubeMap = false;
};
TTextureFacts TextureFacts(const TBSFileFO4& aRecord);

}  // namespace vesk
