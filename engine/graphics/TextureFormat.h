#pragma once
// The engine's pixel format codes (one byte each). Codes 32-44 are block compressed, 45-49 depth
// and stencil formats; 50 marks a texture whose GPU creation was refused; 51 is the code of a
// texture that has not been described yet.

#include <cstdint>

namespace Kesto {

namespace TextureFormat {
enum : uint8_t {
    R8 = 3,
    RG8,
    RGB8,
    RGBA8,
    R8UI,
    RG8UI,
    RGB8UI,
    RGBA8UI,
    R8I,
    RG8I,
    RGB8I,
    RGBA8I,
    R16,
    RG16,
    RGBA16,
    R16UI,
    RG16UI,
    RGBA16UI,
    R16I,
    RG16I,
    RGBA16I,
    R16F,
    RG16F,
    RGB16F,
    RGBA16F,
    R32F,
    RG32F,
    RGBA32F,
    R11F_G11F_B10F,
    BC1,
    BC2,
    BC3,
    BC4,
    BC5,
    BC6H,
    BC7,
    PVRTC1_RGB_2bpp,
    PVRTC1_RGB_4bpp,
    PVRTC1_RGBA_2bpp,
    PVRTC1_RGBA_4bpp,
    PVRTC2_2bpp,
    PVRTC2_4bpp,
    D24,
    D32F,
    D0S8,
    D24S8,
    D32FS8,
    Invalid,
    Undescribed,
};
constexpr uint32_t kCount = 51; // codes 0-50 have a backend format
} // namespace TextureFormat

// The text the engine shows for a format code ("" for the unnamed codes 0-2).
const char* textureFormatName(uint8_t format);

// Texture flag bits read by the backend.
namespace TextureFlags {
constexpr uint32_t kStorageMask = 0x3;       // bits 0-1: storage use
constexpr uint32_t kRenderTarget = 0x8000;   // usable as a frame-buffer attachment
constexpr uint32_t kPresentable = 0x10000;   // a swapchain image: rendered with a flipped viewport
constexpr uint32_t kLinearTiling = 1u << 18; // linear tiling asked for
} // namespace TextureFlags

} // namespace Kesto
