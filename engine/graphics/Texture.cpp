/*
 * Fills in a texture's description and identity. The id first comes from the object's address and
 * is replaced by a path hash once a name is set. The two init methods copy the fields of loaded
 * pixels or of an empty-texture description and share one rule for the kind. The memory estimate
 * is worked out from those fields, so it is meaningful only after one of them has run.
 */
#include "engine/graphics/Texture.h"

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/TextureData.h"

#include <cmath>
#include <cstdio>

namespace Kesto {

uint32_t hashTexturePath(const char* path) { return hashPathNoRegister(path); }

Texture::Texture() {
    // Unnamed textures get distinct ids from their addresses.
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(address >> (8 * i));
    m_id = fnv1a32(bytes, sizeof bytes);
}

std::string Texture::getDebugName() const {
    if (!m_name.empty()) return m_name;
    char text[160];
    std::snprintf(text, sizeof text, "%s 0x%llx", m_debugLabel.empty() ? "Texture" : m_debugLabel.c_str(),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    return text;
}

void Texture::setName(const char* name) {
    m_name = name ? name : "";
    // Folding has to come before hashing, so that "Tex\A.png" and "tex/a.png" get the same id.
    for (char& c : m_name) c = foldPathChar(c);
    m_id = djb2Hash(m_name.c_str());
    // An empty name hashes to 0 and is not registered.
    if (m_id) registerHashedName(m_id, m_name.c_str());
}

void Texture::setDebugName(const char* label) { m_debugLabel = label ? label : ""; }

uint32_t Texture::getMemorySize() const {
    uint64_t blocks = 0;
    uint32_t w = m_width, h = m_height;
    for (uint32_t mip = 0; mip < m_mipCount; ++mip) {
        // Counts pixels in whole 4x4 blocks: a 5x5 level is 2 x 2 x 16 = 64 pixels, or 256 bytes
        // at 4 bytes per pixel.
        blocks += uint64_t((w + 3) / 4) * ((h + 3) / 4) * 16;
        if (w >= 2) w /= 2;
        if (h >= 2) h /= 2;
    }
    const float bytes = getTextureFormatBytesPerPixel(m_format) * float(m_layerCount) *
                        float(m_kind == 2 ? m_depth : 1) * float(blocks);
    // Converting a float beyond the 32-bit range is undefined, so large estimates saturate.
    return bytes >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(bytes);
}

namespace {
// Cube wins over layers and layers over depth: a cube with 6 layers is kind 3, not 1.
uint8_t kindOf(bool cube, uint16_t layers, bool flat) { return cube ? 3 : layers >= 2 ? 1
                                                                      : flat          ? 0
                                                                                      : 2; }
} // namespace

void Texture::initFromData(const TextureData& data, uint32_t flags) {
    m_format = data.format;
    m_width = data.width;
    m_height = data.height;
    m_layerCount = data.layerCount;
    m_depth = data.depth ? data.depth : 1;
    m_mipCount = static_cast<uint8_t>(data.mipCount);
    m_kind = kindOf(data.cube != 0, m_layerCount, m_depth < 2);
    m_flags = flags | (data.premultiplied ? 0x2000u : 0u);
}

void Texture::initFromDesc(const TextureDesc& desc) {
    m_flags = desc.flags | (isDepthStencilFormat(desc.format) ? TextureFlags::kRenderTarget : 0u);
    m_format = desc.format;
    m_width = desc.width;
    m_height = desc.height;
    m_depth = desc.depth;
    m_layerCount = desc.layerCount;
    m_mipCount = desc.mipCount;
    m_kind = kindOf(desc.cube != 0, m_layerCount, m_depth == 1);
}

} // namespace Kesto
