#pragma once
// What the sprite benchmarks share: the Vulkan backend started headless on a 1280x720 offscreen
// image with two frames in flight, the basic programs that the batcher's sprites are drawn with,
// and a small texture to draw.

#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureFormat.h"
#include "engine/vulkan/VKGraphicContext.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace SpriteBench {

// depth: whether the frame has a depth and stencil attachment.
inline Kesto::VKGraphicContext* startOffscreen(uint32_t width, uint32_t height, bool depth) {
    Kesto::GraphicsSettings settings;
    settings.frameCount = 2;
    Kesto::configureGraphics(settings);
    Kesto::VKGraphicContext* vk = Kesto::VKGraphicContext::get();
    vk->setResolution(width, height);
    vk->recreateSwapchainIfNeeded(depth ? 1 : 0, depth ? 1 : 0);
    vk->init(nullptr, 0);
    return vk;
}

// The basic programs the batcher draws sprites with, as the game installs them: textured with the
// vertex colour, textured with one colour given as a parameter (for batches of one colour), and its
// variant that applies only that colour's alpha (for a colour whose red, green and blue are 1).
struct SpritePrograms {
    Kesto::ShaderProgram* vertexColor = nullptr;
    Kesto::ShaderProgram* uniformColor = nullptr;
    Kesto::ShaderProgram* alphaOnly = nullptr;
};

// Built from the resource root's shader files and installed as the default programs.
inline SpritePrograms installSpritePrograms() {
    using namespace Kesto::DefaultProgram;
    auto build = [](uint32_t id, std::initializer_list<const char*> vertexDefines,
                    std::initializer_list<const char*> fragmentDefines) {
        Kesto::ShaderProgramDescription description;
        description.vertex = Kesto::ShaderDescription("shaders/Basic_vs.shl");
        description.fragment = Kesto::ShaderDescription("shaders/Basic_fs.shl");
        for (const char* define : vertexDefines) description.vertex.setDefine(define, 1);
        for (const char* define : fragmentDefines) description.fragment.setDefine(define, 1);
        Kesto::ShaderProgram* program = Kesto::createShaderProgram(description);
        Kesto::Graphic::setDefaultShaderProgram(id, program);
        return program;
    };
    SpritePrograms programs;
    programs.vertexColor = build(kTexture | kVertexColor, {"TEXTURE", "VERTEX_COLOR"}, {"TEXTURE", "VERTEX_COLOR"});
    programs.uniformColor = build(kTexture | kUniformColor, {"TEXTURE"}, {"TEXTURE", "UNIFORM_COLOR"});
    programs.alphaOnly = build(kTexture | kUniformColor | kAlphaOnly, {"TEXTURE"}, {"TEXTURE", "UNIFORM_ALPHA"});
    return programs;
}

inline void removeSpritePrograms(const SpritePrograms& programs) {
    using namespace Kesto::DefaultProgram;
    Kesto::Graphic::setDefaultShaderProgram(kTexture | kVertexColor, nullptr);
    Kesto::Graphic::setDefaultShaderProgram(kTexture | kUniformColor, nullptr);
    Kesto::Graphic::setDefaultShaderProgram(kTexture | kUniformColor | kAlphaOnly, nullptr);
    Kesto::destroyShaderProgram(programs.vertexColor);
    Kesto::destroyShaderProgram(programs.uniformColor);
    Kesto::destroyShaderProgram(programs.alphaOnly);
}

// A 32x32 texture of one colour (without a GPU backend only its description is made).
inline Kesto::Texture* makeTexture() {
    static std::vector<uint8_t> texels(32 * 32 * 4, 200);
    Kesto::TextureData data;
    data.width = 32;
    data.height = 32;
    data.format = Kesto::TextureFormat::RGBA8;
    data.setLayerCount(1);
    data.layer(0).data[0] = texels.data();
    data.layer(0).size[0] = static_cast<uint32_t>(texels.size());
    return Kesto::createTextureFromData(data, 0);
}

} // namespace SpriteBench
