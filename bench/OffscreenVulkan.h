#pragma once
// The sprite benches' headless set-up held for one object's life: the 1280x720 offscreen image with
// two frames in flight and the basic sprite programs installed as the defaults.

#include "SpriteBenchSetup.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/reflection/ReflectionFiles.h"

#include <cstdint>
#include "engine/files/ResourceRoot.h"

struct OffscreenVulkan {
    static constexpr float kWidth = 1280.0f, kHeight = 720.0f;

    OffscreenVulkan() {
        device.setLogicalSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        vk = SpriteBench::startOffscreen(static_cast<uint32_t>(kWidth), static_cast<uint32_t>(kHeight), true);
        Kesto::ReflectionFiles::setRoot(Kesto::builtResourceRoot());
        programs = SpriteBench::installSpritePrograms();
    }
    ~OffscreenVulkan() {
        SpriteBench::removeSpritePrograms(programs);
        vk->shutdown();
    }
    OffscreenVulkan(const OffscreenVulkan&) = delete;
    OffscreenVulkan& operator=(const OffscreenVulkan&) = delete;

    Kesto::DeviceMgr device;
    Kesto::VKGraphicContext* vk = nullptr;
    SpriteBench::SpritePrograms programs;
};
