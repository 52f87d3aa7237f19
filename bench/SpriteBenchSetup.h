#pragma once
// What the sprite benchmarks share: the Vulkan backend started headless on a 1280x720 offscreen
// image with two frames in flight, and the textured, vertex-coloured basic program that the
// batcher's sprites are drawn with.

#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/vulkan/VKGraphicContext.h"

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

// Built from the resource root's shader files and installed as the default program.
inline Kesto::ShaderProgram* installSpriteProgram() {
    Kesto::ShaderProgramDescription description;
    description.vertex = Kesto::ShaderDescription("shaders/Basic_vs.shl");
    description.fragment = Kesto::ShaderDescription("shaders/Basic_fs.shl");
    for (Kesto::ShaderDescription* stage : {&description.vertex, &description.fragment}) {
        stage->setDefine("TEXTURE", 1);
        stage->setDefine("VERTEX_COLOR", 1);
    }
    Kesto::ShaderProgram* program = Kesto::createShaderProgram(description);
    Kesto::Graphic::setDefaultShaderProgram(Kesto::DefaultProgram::kTexture | Kesto::DefaultProgram::kVertexColor,
                                            program);
    return program;
}

inline void removeSpriteProgram(Kesto::ShaderProgram* program) {
    Kesto::Graphic::setDefaultShaderProgram(Kesto::DefaultProgram::kTexture | Kesto::DefaultProgram::kVertexColor,
                                            nullptr);
    Kesto::destroyShaderProgram(program);
}

} // namespace SpriteBench
