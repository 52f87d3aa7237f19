#pragma once
// The headless Vulkan set-up shared by the drawing benches: the 1280x720 offscreen image with two
// frames in flight and the textured, vertex-coloured basic program the sprite batcher uses,
// installed as the default program for the object's life.

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/reflection/ReflectionFiles.h"
#include "engine/vulkan/VKGraphicContext.h"

#include <cstdint>

struct OffscreenVulkan {
    static constexpr float kWidth = 1280.0f, kHeight = 720.0f;

    OffscreenVulkan() {
        using namespace Kesto;
        device.setLogicalSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        GraphicsSettings settings;
        settings.frameCount = 2;
        configureGraphics(settings);
        vk = VKGraphicContext::get();
        vk->setResolution(static_cast<uint32_t>(kWidth), static_cast<uint32_t>(kHeight));
        vk->recreateSwapchainIfNeeded(1, 1);
        vk->init(nullptr, 0);
        ReflectionFiles::setRoot(KESTO_RESOURCE_ROOT);
        ShaderProgramDescription description;
        description.vertex = ShaderDescription("shaders/Basic_vs.shl");
        description.fragment = ShaderDescription("shaders/Basic_fs.shl");
        for (ShaderDescription* stage : {&description.vertex, &description.fragment}) {
            stage->setDefine("TEXTURE", 1);
            stage->setDefine("VERTEX_COLOR", 1);
        }
        program = createShaderProgram(description);
        Graphic::setDefaultShaderProgram(DefaultProgram::kTexture | DefaultProgram::kVertexColor, program);
    }
    ~OffscreenVulkan() {
        using namespace Kesto;
        Graphic::setDefaultShaderProgram(DefaultProgram::kTexture | DefaultProgram::kVertexColor, nullptr);
        destroyShaderProgram(program);
        vk->shutdown();
    }
    OffscreenVulkan(const OffscreenVulkan&) = delete;
    OffscreenVulkan& operator=(const OffscreenVulkan&) = delete;

    Kesto::DeviceMgr device;
    Kesto::VKGraphicContext* vk = nullptr;
    Kesto::ShaderProgram* program = nullptr;
};
