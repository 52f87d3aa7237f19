#pragma once
// Shared set-up of the Vulkan tests: validation on, a fresh context per test, and a check that no
// validation error was printed while the test ran.

// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/vulkan/VKGraphicContext.h"

namespace KestoTest {

// Validation is on for every Vulkan test program (the switch the game reads from its environment).
inline const bool kValidationOn = [] {
    setenv("GULPER_VALIDATION", "1", 1);
    return true;
}();

class VulkanTest : public ::testing::Test {
protected:
    // Brings the context up on `window` (null: headless) with `frames` frames in flight.
    void startContext(SDL_Window* window = nullptr, uint32_t frames = 2, uint32_t width = 320, uint32_t height = 240,
                      bool depth = false) {
        Kesto::GraphicsSettings settings;
        settings.frameCount = frames;
        Kesto::configureGraphics(settings);
        Kesto::VKGraphicContext::resetValidationCounts();
        vk = Kesto::VKGraphicContext::get();
        vk->setResolution(width, height);
        vk->setFrameClear(false); // tests count their own clears and render passes
        Kesto::VKGraphicContext::setGameView(window);
        vk->recreateSwapchainIfNeeded(depth ? 1 : 0, depth ? 1 : 0);
        vk->init(window, 0);
        ASSERT_TRUE(vk->isInitialised());
        ASSERT_TRUE(vk->isValidationEnabled());
    }

    void TearDown() override {
        if (vk) {
            vk->shutdown();
            vk->setFrameClear(true);
            vk->setFrameCapture(false);
            EXPECT_EQ(Kesto::VKGraphicContext::getValidationErrorCount(), 0u) << "validation errors were reported";
        }
        Kesto::configureGraphics(Kesto::GraphicsSettings{});
    }

    // One frame that clears the screen to a colour.
    void clearFrame(float r, float g, float b) {
        vk->beginFrame();
        vk->getCurrentContext()->clear(1, 0, r, g, b, 1.0f, 1.0f);
        vk->endFrame();
    }

    Kesto::VKGraphicContext* vk = nullptr;
};

} // namespace KestoTest
