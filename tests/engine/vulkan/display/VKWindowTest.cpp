// Presenting to a real window (run under xvfb-run): the swapchain, its rebuild after a resize or
// an out-of-date report, frames without presentation while the window has no size, and the
// screenshot of the last presented frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "../VulkanTestSupport.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/vulkan/VKCommandContext.h"
#include "engine/vulkan/VKFrameBuffer.h"
#include "engine/vulkan/VKTexture.h"

using namespace Kesto;

// Runs whole frames against a real SDL window and judges them by the context's counters for
// presents, acquires, skipped presents and swapchain builds. SetUp opens the window and passes it
// to startContext with a depth buffer; the tests draw with clearFrame, and TearDown shuts the
// context down before the window goes. The counters add up over a test, so a test that has already
// drawn compares with a value it read earlier.
class Window : public KestoTest::VulkanTest {
protected:
    // The X server is opened once for the whole program and stays open.
    static bool videoStarted() {
        // The static keeps the first result, failure included, so later tests do not try again.
        // Five failed attempts take about one second.
        static const bool started = [] {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
            for (int attempt = 0; attempt < 5; ++attempt) {
                if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
                SDL_Delay(200);
            }
            return false;
        }();
        return started;
    }
    void SetUp() override {
        // A failed assertion here skips the test body, but TearDown still runs, so it must cope
        // with a null window and a null context.
        ASSERT_TRUE(videoStarted()) << SDL_GetError();
        window = SDL_CreateWindow("gulper test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 240,
                                  SDL_WINDOW_VULKAN | SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        pump();
        startContext(window, 2, 320, 240, true);
    }
    // The context goes first because its surface belongs to the window. The game view is cleared
    // as well, or it would keep the pointer of a destroyed window.
    void TearDown() override {
        VulkanTest::TearDown();
        VKGraphicContext::setGameView(nullptr);
        if (window) SDL_DestroyWindow(window);
        pump();
    }
    static void pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }
    // Runs frames until the condition holds (at most `limit` frames); true when it held.
    template <class Condition>
    bool runUntil(Condition condition, int limit = 30) {
        // The condition is tested after a frame, so one frame is drawn even if it already holds.
        for (int i = 0; i < limit; ++i) {
            pump();
            clearFrame(0.2f, 0.4f, 0.6f);
            if (condition()) return true;
        }
        return false;
    }
    SDL_Window* window = nullptr;
};

TEST_F(Window, FramesArePresented) {
    EXPECT_FALSE(vk->presentsToWindow()); // nothing presented yet
    EXPECT_TRUE(vk->isSwapchainValid());
    EXPECT_EQ(vk->getSwapchainExtent().width, 320u);
    EXPECT_EQ(vk->getSwapchainExtent().height, 240u);
    EXPECT_GE(vk->getImageCount(), 2u);
    EXPECT_EQ(vk->getSwapchainFormat(), VK_FORMAT_B8G8R8A8_UNORM);
    for (int i = 0; i < 5; ++i) clearFrame(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(vk->getStats().presents, 5u);
    EXPECT_EQ(vk->getStats().acquires, 5u);
    EXPECT_EQ(vk->getStats().skippedPresents, 0u);
    EXPECT_TRUE(vk->presentsToWindow());
}

TEST_F(Window, TheSwapchainViewportIsFlipped) {
    vk->beginFrame();
    VKCommandContext* commands = vkCommands(vk->getCurrentContext());
    ASSERT_TRUE(commands->beginRenderPassIfNeeded());
    commands->applyViewportAndScissor();
    // Vulkan's y axis points down. Starting at 240 with height -240 puts clip y = 1 at 120 - 120 =
    // row 0, so up stays up.
    EXPECT_EQ(commands->getRecordedViewport().height, -240.0f);
    EXPECT_EQ(commands->getRecordedViewport().y, 240.0f);
    EXPECT_EQ(commands->getKey().targetIsSwapchain, 1);
    vk->endFrame();
}

TEST_F(Window, AResizeRebuildsTheSwapchainAndTheNextFramePresents) {
    clearFrame(0, 0, 0);
    const uint64_t builds = vk->getStats().swapchainBuilds;
    SDL_SetWindowSize(window, 480, 360);
    pump();
    // The window system applies a resize in its own time, so frames run until the new width shows
    // up.
    ASSERT_TRUE(runUntil([&] { return vk->getSwapchainExtent().width == 480u; }))
        << "the swapchain kept " << vk->getSwapchainExtent().width << " pixels";
    EXPECT_EQ(vk->getSwapchainExtent().height, 360u);
    // Several frames may have run by now, with more than one rebuild among them, so the exact
    // number is left open.
    EXPECT_GT(vk->getStats().swapchainBuilds, builds);
    EXPECT_EQ(vk->getDepthStencilTexture()->getWidth(), 480);
    const uint64_t presents = vk->getStats().presents;
    clearFrame(0, 0, 0);
    EXPECT_EQ(vk->getStats().presents, presents + 1);
}

TEST_F(Window, AnOutOfDateSwapchainIsRebuiltAndTheNextFramePresents) {
    clearFrame(0, 0, 0);
    const uint64_t builds = vk->getStats().swapchainBuilds;
    const uint64_t presents = vk->getStats().presents;
    vk->invalidateSwapchain(); // as an acquisition reporting VK_ERROR_OUT_OF_DATE_KHR does
    clearFrame(0, 0, 0);
    // One frame does both: it rebuilds once and still presents, so no frame is lost.
    EXPECT_EQ(vk->getStats().swapchainBuilds, builds + 1);
    EXPECT_EQ(vk->getStats().presents, presents + 1);
    EXPECT_TRUE(vk->isSwapchainValid());
}

TEST_F(Window, AZeroSizedWindowSkipsPresentingUntilItHasASizeAgain) {
    clearFrame(0, 0, 0);
    // The surface reports no size, as a minimised window does.
    vk->setSupportQueryHook([](SwapchainSupport& support) {
        // With the maximum at zero too, there is no size left that a swapchain could be given.
        support.capabilities.currentExtent = {0, 0};
        support.capabilities.maxImageExtent = {0, 0};
    });
    vk->invalidateSwapchain();
    const uint64_t presents = vk->getStats().presents;
    for (int i = 0; i < 4; ++i) clearFrame(0, 0, 0);
    EXPECT_EQ(vk->getStats().presents, presents);
    EXPECT_EQ(vk->getStats().skippedPresents, 4u);
    EXPECT_FALSE(vk->isSwapchainValid());
    EXPECT_FALSE(vk->presentsToWindow()); // the shell's own clock paces these frames
    // The swapchain is still invalid, so the next frame queries the real window again without
    // another invalidateSwapchain.
    vk->setSupportQueryHook(nullptr);
    clearFrame(0, 0, 0);
    EXPECT_TRUE(vk->isSwapchainValid());
    EXPECT_EQ(vk->getStats().presents, presents + 1);
}

TEST_F(Window, TheScreenshotIsTheLastPresentedFrame) {
    vk->setFrameCapture(true);
    clearFrame(1.0f, 0.0f, 0.0f);
    // A second colour tells the last frame from the first: the pixel must be (0, 255, 0), not red.
    clearFrame(0.0f, 1.0f, 0.0f);
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(vk->readLastFrame(rgba, w, h));
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[2], 0);
    const std::string path = testing::TempDir() + "vk_window_shot.png";
    EXPECT_TRUE(vk->saveScreenshot(path.c_str()));
    std::remove(path.c_str());
}

TEST_F(Window, WithoutFrameCaptureThereIsNoWindowScreenshot) {
    // A frame is presented, yet there is nothing to read, as capture was not switched on before
    // it.
    clearFrame(0, 0, 0);
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    EXPECT_FALSE(vk->readLastFrame(rgba, w, h));
}
