#pragma once
// The GPU image description shared by every texture; the graphics backend's texture derives from
// it and owns the image itself. (Only what the backend reads so far; loading, resource sharing and
// the texture loaders are added with the texture work.)

#include <cstdint>
#include <string>

#include "engine/graphics/TextureFormat.h"

namespace Kesto {

class Texture {
public:
    Texture() = default;
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    uint16_t getWidth() const { return m_width; }
    uint16_t getHeight() const { return m_height; }
    uint16_t getDepth() const { return m_depth; }
    uint16_t getLayerCount() const { return m_layerCount; }
    uint8_t getMipCount() const { return m_mipCount; }
    uint8_t getFormat() const { return m_format; }
    uint8_t getKind() const { return m_kind; } // 0 2D, 1 2D array, 2 3D, 3 cube
    uint32_t getFlags() const { return m_flags; }
    const std::string& getName() const { return m_name; }
    virtual void setDebugName(const char* name) { m_name = name ? name : ""; }

protected:
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint16_t m_depth = 1;
    uint16_t m_layerCount = 1;
    uint8_t m_mipCount = 1;
    uint8_t m_format = TextureFormat::Undescribed;
    uint8_t m_kind = 0;
    uint32_t m_flags = 0;
    std::string m_name;
};

} // namespace Kesto
