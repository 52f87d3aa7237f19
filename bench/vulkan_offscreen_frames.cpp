// Frame rate of the Vulkan frame cycle offscreen (no window, no presentation engine): each
// iteration is one frame that begins, clears the 1280x720 image with its depth and stencil, and
// ends with its submission. Presenting through Xvfb costs about 20 ms a frame of copying, so frame
// rates are only ever measured here. Run with VK_DRIVER_FILES pointing at the driver to measure.
#include <benchmark/benchmark.h>

#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/vulkan/VKGraphicContext.h"

namespace {

void startHeadless(uint32_t width, uint32_t height, uint32_t frames) {
    Kesto::GraphicsSettings settings;
    settings.frameCount = frames;
    Kesto::configureGraphics(settings);
    Kesto::VKGraphicContext* vk = Kesto::VKGraphicContext::get();
    vk->setResolution(width, height);
    vk->recreateSwapchainIfNeeded(1, 1);
    vk->init(nullptr, 0);
}

void BM_OffscreenFrame(benchmark::State& state) {
    startHeadless(uint32_t(state.range(0)), uint32_t(state.range(1)), uint32_t(state.range(2)));
    Kesto::VKGraphicContext* vk = Kesto::VKGraphicContext::get();
    for (int i = 0; i < 10; ++i) { // warm-up: every slot used once
        vk->beginFrame();
        vk->endFrame();
    }
    for (auto _ : state) {
        vk->beginFrame();
        vk->getCurrentContext()->clear(7, 0, 0.1f, 0.2f, 0.3f, 1.0f, 1.0f);
        vk->endFrame();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    vk->shutdown();
}
BENCHMARK(BM_OffscreenFrame)->Args({1280, 720, 2})->Args({1280, 720, 3})->Args({640, 360, 2})->UseRealTime();

} // namespace
