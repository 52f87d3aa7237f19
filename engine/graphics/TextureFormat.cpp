/*
 * Turns a pixel format code into its display text by direct table lookup.
 */
#include "engine/graphics/TextureFormat.h"

namespace Kesto {

const char* textureFormatName(uint8_t format) {
    // Indexed by the code itself, so rows must follow the enum's order: three blanks for codes 0-2
    // put "R8" at 3 and "Undescribed" at 51.
    static const char* const kNames[TextureFormat::kCount + 1] = {
        "", "", "",
        "R8", "RG8", "RGB8", "RGBA8",
        "R8UI", "RG8UI", "RGB8UI", "RGBA8UI",
        "R8I", "RG8I", "RGB8I", "RGBA8I",
        "R16", "RG16", "RGBA16",
        "R16UI", "RG16UI", "RGBA16UI",
        "R16I", "RG16I", "RGBA16I",
        "R16F", "RG16F", "RGB16F", "RGBA16F",
        "R32F", "RG32F", "RGBA32F",
        "R11F_G11F_B10F",
        "BC1", "BC2", "BC3", "BC4", "BC5", "BC6H", "BC7",
        "PVRTC1_RGB_2bpp", "PVRTC1_RGB_4bpp", "PVRTC1_RGBA_2bpp", "PVRTC1_RGBA_4bpp",
        "PVRTC2_2bpp", "PVRTC2_4bpp",
        "D24", "D32F", "D0S8", "D24S8", "D32FS8",
        "Invalid", "Undescribed"};
    // Codes 52 to 255 lie past the table and give "", not null.
    return format <= TextureFormat::kCount ? kNames[format] : "";
}

} // namespace Kesto
