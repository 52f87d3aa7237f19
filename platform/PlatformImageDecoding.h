#pragma once
// The platform's decoding of images held in memory for the texture loader: every format the
// engine does not read itself (PNG and PVR) comes here. JPEG is decoded into 8-bit RGBA rows of
// width x 4 bytes; three-byte pixels become opaque.

#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureLoader.h"

#include <cstdint>

namespace Kesto {

// Decoded pixels (format 6, one level of width x height x 4 bytes) owned by the data.
class CGTextureData : public TextureData {
public:
    CGTextureData(uint16_t width, uint16_t height, uint8_t* pixels);
    ~CGTextureData() override;
};

// New data for the image, or null with a message when it cannot be decoded. The bytes stay the
// caller's.
TextureData* decodePlatformImage(const uint8_t* data, uint32_t size);

class PlatformImageDecoderImpl : public PlatformImageDecoder {
public:
    TextureData* decode(const uint8_t* data, uint32_t size, const char* extension) override;
};

// Installs the decoder behind the texture loader (kept for the life of the program).
void installPlatformImageDecoder();

} // namespace Kesto
