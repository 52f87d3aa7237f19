// Sprites per frame through the sprite batcher: 1,000, 10,000 and 50,000 textured, half-
// transparent 32x32 sprites a frame. BM_SpriteBatcherCpu measures the batcher alone (corners
// transformed, vertices written and copied into transient memory, no GPU); BM_SpriteBatcherVulkan
// draws them with the Vulkan backend into the 1280x720 offscreen image, the GPU work included
// (two frames in flight). Each prints milliseconds per frame and sprites per second. Run with
// VK_DRIVER_FILES pointing at the driver to measure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/SpriteBenchSetup.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/graphics/TransientBuffers.h"
#include "engine/reflection/ReflectionFiles.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "engine/files/ResourceRoot.h"

using namespace Kesto;

namespace {

constexpr float kWidth = 1280.0f, kHeight = 720.0f;

// Sprite positions spread over the screen, the same every run.
std::vector<float> spritePositions(int64_t count) {
    std::vector<float> xy(static_cast<size_t>(count) * 2);
    uint32_t seed = 12345;
    for (float& v : xy) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
    return xy;
}

void paintSprites(Graphic& graphic, Texture* texture, const std::vector<float>& xy) {
    VertexBufferSpritesGraphic batcher(&graphic, VertexBufferSpritesGraphic::kDefaultCapacity);
    batcher.beginPaint();
    batcher.setAlpha(0.5f);
    for (size_t i = 0; i < xy.size(); i += 2)
        batcher.drawImage(texture, xy[i] * (kWidth - 32.0f), xy[i + 1] * (kHeight - 32.0f), 32.0f, 32.0f, 0.0f, 0.0f,
                          0.0f);
    batcher.endPaint();
}

void report(benchmark::State& state, double seconds) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = seconds * 1000.0 / frames;
    state.counters["sprites_per_second"] = static_cast<double>(state.range(0)) * frames / seconds;
}

void BM_SpriteBatcherCpu(benchmark::State& state) {
    DeviceMgr device;
    device.setLogicalSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
    setGraphicsBackend(nullptr);
    resizeTransientPools(2);
    Texture* texture = SpriteBench::makeTexture();
    const std::vector<float> xy = spritePositions(state.range(0));
    Graphic graphic;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        advanceTransientPools();
        graphic.beginPaint();
        paintSprites(graphic, texture, xy);
        graphic.endPaint();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds);
    destroyTexture(texture);
    releaseTransientPools();
}
BENCHMARK(BM_SpriteBatcherCpu)->Arg(1000)->Arg(10000)->Arg(50000)->UseRealTime();

void BM_SpriteBatcherVulkan(benchmark::State& state) {
    DeviceMgr device;
    device.setLogicalSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
    VKGraphicContext* vk = SpriteBench::startOffscreen(static_cast<uint32_t>(kWidth), static_cast<uint32_t>(kHeight), true);
    ReflectionFiles::setRoot(Kesto::builtResourceRoot());
    const SpriteBench::SpritePrograms programs = SpriteBench::installSpritePrograms();

    Texture* texture = SpriteBench::makeTexture();

    const std::vector<float> xy = spritePositions(state.range(0));
    Graphic graphic;
    auto frame = [&] {
        beginFrame();
        graphic.beginPaint();
        paintSprites(graphic, texture, xy);
        graphic.endPaint();
        vk->endFrame();
    };
    for (int i = 0; i < 4; ++i) frame(); // every frame slot and pool buffer made once
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds);

    SpriteBench::removeSpritePrograms(programs);
    destroyTexture(texture);
    vk->shutdown();
}
BENCHMARK(BM_SpriteBatcherVulkan)->Arg(1000)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
