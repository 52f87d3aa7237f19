#pragma once
// Pixels on their way to a texture: the description of the image and, per layer (or cube face),
// the address and byte size of each mip level. A TextureData lives only between loading and the
// creation of the GPU texture. Also the texture description used to make empty textures.

#include <cstdint>

namespace Kesto {

// Bytes per pixel of a format code (a fraction for the block-compressed formats 32-44; 0 for the
// unnamed codes and "Invalid").
float getTextureFormatBytesPerPixel(uint8_t format);
inline bool isBlockCompressedFormat(uint8_t format) { return format >= 32 && format <= 44; }
inline bool isDepthStencilFormat(uint8_t format) { return format >= 45 && format <= 49; }

// A description passed by value to make an empty texture.
struct TextureDesc {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t depth = 1;
    uint16_t layerCount = 1;
    uint8_t mipCount = 1;
    uint8_t format = 6;
    uint8_t cube = 0;
    uint32_t flags = 0;

    // mips 0 gives one level, else min(mips, the full chain of the larger side).
    static TextureDesc make2D(uint16_t width, uint16_t height, uint8_t format, uint8_t mips, uint32_t flags);
    // The same; flags 0x8000 (usable as an attachment) when attachment is true.
    static TextureDesc make2DAttachment(uint16_t width, uint16_t height, uint8_t format, uint8_t mips,
                                        bool attachment);
    // Levels of the full chain: max(1, floor(log2(max(width, height)))) + 1.
    static uint8_t fullMipCount(uint32_t width, uint32_t height);
};

class TextureData {
public:
    static constexpr uint32_t kMaxMips = 16;

    // One layer (or cube face): entry i is mip level i. A size of 0 means the size follows from the
    // format and the level's dimensions.
    struct Layer {
        const uint8_t* data[kMaxMips];
        uint32_t size[kMaxMips];
    };

    TextureData();
    virtual ~TextureData();
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    // Makes room for count layer records (new ones zeroed) and stores count as the layer count.
    void setLayerCount(uint16_t count);
    Layer& layer(uint32_t i) { return m_layers[i]; }
    const Layer& layer(uint32_t i) const { return m_layers[i]; }

    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t depth = 0;
    uint16_t mipCount = 1;
    uint16_t layerCount = 1;
    uint8_t format = 6;
    uint8_t channelKind = 1; // 1: 8-bit channels, 3: 16-bit channels
    uint8_t premultiplied = 0;
    uint8_t cube = 0;

private:
    Layer m_inside{};
    Layer* m_layers = &m_inside;
    uint16_t m_capacity = 1;
};

// Decoded PNG pixels, owned by the data (record 0, level 0).
class PNGTextureData : public TextureData {
public:
    ~PNGTextureData() override;
};

// A PVR file mapped in place: every level points into the file buffer.
class PVRTextureData : public TextureData {
public:
    ~PVRTextureData() override;

    // Reads a version 3 container of size bytes. Null when it is refused; *reason then says why.
    // With owns set the data takes the buffer over (given back to the file manager when the data
    // dies, or at once when the file is refused).
    static TextureData* parseHeader(const uint8_t* file, uint32_t size, bool owns, const char** reason = nullptr);

protected:
    const uint8_t* m_file = nullptr;
    uint8_t m_ownsFile = 0;
};

class PVRTextureData_FromFile : public PVRTextureData {
public:
    PVRTextureData_FromFile(const uint8_t* file, bool owns) {
        m_file = file;
        m_ownsFile = owns ? 1 : 0;
    }
};

// RGB8 data (which devices often cannot sample) as a new RGBA8 copy with opaque alpha; the given
// data is released. Other formats are returned as they are.
TextureData* expandRgb8ToRgba8(TextureData* data);

// Byte size of one level of a PVR file of the engine format.
uint32_t pvrLevelSize(uint8_t format, uint32_t width, uint32_t height);

// The most bytes a PNG image may decode to (4096 x 4096 pixels of 8-bit RGBA); checked from the
// header, before anything is decoded.
constexpr uint64_t kMaxDecodedPngBytes = uint64_t(64) << 20;

// Decodes a PNG image (8 or 16 bits per channel; grey, palette indices, RGB and RGBA; RGB arrives as
// 8-bit RGBA). Null when it is refused (an image decoding to more than kMaxDecodedPngBytes among
// others); *reason then says why. With paletteCount the palette size
// is returned, and with palette too a new[] array of its entries as 0xRRGGBBAA.
TextureData* decodePng(const uint8_t* data, uint32_t size, uint32_t* paletteCount = nullptr,
                       uint32_t** palette = nullptr, const char** reason = nullptr);

} // namespace Kesto
