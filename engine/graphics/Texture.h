#pragma once
// A texture: a GPU image shared as a resource. The base carries the image description (pixel
// format, kind, dimensions, mip count, flags), a name (its path, folded) and a hashed id; the
// graphics backend's texture derives from it and owns the image, views and sampler. Pixels are
// uploaded when the GPU texture is made, so load and unload do nothing here.

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/graphics/TextureFormat.h"
#include "engine/resources/Resource.h"

namespace Kesto {

class TextureData;
struct TextureDesc;

// djb2 of the path with 'A'-'Z' read as 'a'-'z' and '\\' as '/' (0 for an empty text): the id a
// texture named with that path gets.
uint32_t hashTexturePath(const char* path);

class Texture : public Resource {
public:
    Texture();
    ~Texture() override = default;

    void load() override {}
    void unload() override {}
    // The name when there is one, else the debug label ("Texture" without one) and the address.
    std::string getDebugName() const override;
    uint32_t getId() const override { return m_id; }

    // Stores the path folded ('\\' to '/', lower case) and takes its hash as the id.
    virtual void setName(const char* name);
    // A label for unnamed textures (copied).
    virtual void setDebugName(const char* label);
    // Estimated bytes: bytes per pixel x layers (x depth for 3D) x the 4x4-block-rounded levels.
    virtual uint32_t getMemorySize() const;
    virtual void setMipRange(uint8_t /*first*/, uint8_t /*last*/) {}

    // Describes the texture from pixels (format, size, layers, mips; kind 3 for cube data, 1 for
    // several layers, 0 or 2 by the depth) with the flags, plus 0x2000 for premultiplied data.
    void initFromData(const TextureData& data, uint32_t flags);
    // Describes the texture from a description; the depth and stencil formats add flag 0x8000.
    void initFromDesc(const TextureDesc& desc);

    uint16_t getWidth() const { return m_width; }
    uint16_t getHeight() const { return m_height; }
    uint16_t getDepth() const { return m_depth; }
    uint16_t getLayerCount() const { return m_layerCount; }
    uint8_t getMipCount() const { return m_mipCount; }
    uint8_t getFormat() const { return m_format; }
    uint8_t getKind() const { return m_kind; } // 0 2D, 1 2D array, 2 3D, 3 cube, 4 not described
    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    const std::string& getName() const { return m_name; }
    // Drawing divides source pixel coordinates by the pixel size times this scale (1 by default).
    float getScale() const { return m_scale.load(std::memory_order_relaxed); }
    void setScale(float scale) { m_scale.store(scale, std::memory_order_relaxed); }
    const std::string& getDebugLabel() const { return m_debugLabel; }

protected:
    std::atomic<float> m_scale{1.0f};
    uint8_t m_format = TextureFormat::Undescribed;
    uint8_t m_kind = 4;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint16_t m_depth = 0;
    uint16_t m_layerCount = 0;
    uint8_t m_mipCount = 0;
    uint32_t m_flags = 0;
    std::string m_debugLabel = "No Debug Name";
    std::string m_name;
    uint32_t m_id = 0;
};

} // namespace Kesto
