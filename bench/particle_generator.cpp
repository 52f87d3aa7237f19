// Particles per frame: one generator view holding 5,000, 20,000 and 40,000 live particles (one
// endless state with an alpha fader and a speed fader) is executed and painted through the sprite
// batcher every frame on a graphic without a GPU backend, as the CPU case of bench/sprite_batcher
// draws. Beside it, as many plain sub-image views, each placed by its own translation, are painted
// through the same batcher: the floor. Each run prints nanoseconds per particle for execute and
// for paint, nanoseconds per sprite for the floor, (execute + paint) / floor, and the allocations
// made per frame once the particle array is full (beside those of the set-up, which show that the
// count sees them).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/SpriteBenchSetup.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/graphics/TransientBuffers.h"
#include "engine/sprites/Fader.h"
#include "engine/sprites/Generator.h"
#include "engine/sprites/GeneratorView.h"
#include "engine/sprites/Particle.h"
#include "engine/sprites/SubImage.h"

// Every allocation of the program, counted: operator new and the engine's heaps allocate through
// posix_memalign, plain C allocations through malloc (both wrapped at link time).
namespace {
std::atomic<int64_t> g_allocations{0};
} // namespace

extern "C" {
int __real_posix_memalign(void** result, size_t alignment, size_t size);
void* __real_malloc(size_t size);
int __wrap_posix_memalign(void** result, size_t alignment, size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_posix_memalign(result, alignment, size);
}
void* __wrap_malloc(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}
}

using namespace Kesto;

namespace {

constexpr float kWidth = 1280.0f, kHeight = 720.0f;

// A sub-image of the whole texture, built in code.
class BenchImage : public SubImage {
public:
    explicit BenchImage(Texture* texture) {
        m_texture = texture;
        setClip(0, 0, 32, 32);
        setAnchor(16.0f, 16.0f);
    }
    // The texture is the bench's own, not the texture manager's.
    ~BenchImage() override { m_texture = nullptr; }
};

std::unique_ptr<Generator> makeGenerator(BenchImage& image, int64_t count) {
    auto particle = std::make_unique<Particle>();
    particle->addSprite(&image);
    ParticleState& state = particle->addState(nullptr);
    state.lifeDuration = -1;
    auto alpha = std::make_unique<AlphaFader>();
    alpha->startValue = 0.5f;
    alpha->endValue = 1.0f;
    alpha->fadeInDuration = 2000;
    auto speed = std::make_unique<SpeedFader>();
    speed->startValue = speed->endValue = 20.0f;
    speed->randomAngle = 360.0f;
    speed->randomStartDistance = 300.0f;
    state.setTransformer(0, alpha.release());
    state.setTransformer(1, speed.release());
    auto generator = std::make_unique<Generator>();
    generator->setParticle(std::move(particle));
    generator->multiNbParticles = static_cast<uint16_t>(count);
    generator->patternDeltaTime = 1000000;
    generator->resolveReferences();
    generator->load();
    return generator;
}

void BM_ParticleGenerator(benchmark::State& state) {
    const int64_t count = state.range(0);
    const int64_t setupStart = g_allocations.load();
    DeviceMgr device;
    device.setLogicalSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
    setGraphicsBackend(nullptr);
    resizeTransientPools(2);
    Texture* texture = SpriteBench::makeTexture();
    BenchImage image(texture);
    std::unique_ptr<Generator> generator = makeGenerator(image, count);
    std::unique_ptr<GeneratorView> view(static_cast<GeneratorView*>(generator->createView(nullptr)));
    view->start();
    view->execute(0);
    view->stop(); // the particles live on; no more are emitted

    // The floor: plain views of the same image at spread positions.
    std::vector<std::unique_ptr<GameElement>> plain;
    std::vector<float> xy;
    uint32_t seed = 12345;
    for (int64_t i = 0; i < count; ++i) {
        plain.emplace_back(image.createView(nullptr));
        plain.back()->start();
        for (int k = 0; k < 2; ++k) {
            seed = seed * 1664525u + 1013904223u;
            xy.push_back(static_cast<float>(seed >> 8) / static_cast<float>(1u << 24));
        }
    }

    Graphic graphic;
    VertexBufferSpritesGraphic batcher(&graphic, VertexBufferSpritesGraphic::kDefaultCapacity);
    auto frame = [&](double* executeSeconds, double* paintSeconds, double* floorSeconds) {
        using Clock = std::chrono::steady_clock;
        advanceTransientPools();
        graphic.beginPaint();
        const auto t0 = Clock::now();
        view->execute(16);
        const auto t1 = Clock::now();
        batcher.beginPaint();
        batcher.pushState();
        batcher.translate(kWidth / 2.0f, kHeight / 2.0f, 0.0f);
        view->paint(&batcher);
        batcher.popState();
        batcher.endPaint();
        const auto t2 = Clock::now();
        batcher.beginPaint();
        for (size_t i = 0; i < plain.size(); ++i) {
            batcher.pushState();
            batcher.translate(xy[2 * i] * kWidth, xy[2 * i + 1] * kHeight, 0.0f);
            plain[i]->paint(&batcher);
            batcher.popState();
        }
        batcher.endPaint();
        const auto t3 = Clock::now();
        graphic.endPaint();
        if (executeSeconds) *executeSeconds += std::chrono::duration<double>(t1 - t0).count();
        if (paintSeconds) *paintSeconds += std::chrono::duration<double>(t2 - t1).count();
        if (floorSeconds) *floorSeconds += std::chrono::duration<double>(t3 - t2).count();
    };
    for (int i = 0; i < 4; ++i) frame(nullptr, nullptr, nullptr); // every pool buffer made once

    double executeSeconds = 0.0, paintSeconds = 0.0, floorSeconds = 0.0;
    const int64_t allocationsBefore = g_allocations.load();
    for (auto _ : state) frame(&executeSeconds, &paintSeconds, &floorSeconds);
    const int64_t allocations = g_allocations.load() - allocationsBefore;
    // The set-up's allocations show that the count sees them.
    state.counters["allocs_setup"] = static_cast<double>(allocationsBefore - setupStart);

    const double frames = static_cast<double>(state.iterations());
    const double perItem = 1e9 / (frames * static_cast<double>(count));
    state.counters["live"] = static_cast<double>(view->getParticleCount());
    state.counters["ns_execute"] = executeSeconds * perItem;
    state.counters["ns_paint"] = paintSeconds * perItem;
    state.counters["ns_floor"] = floorSeconds * perItem;
    state.counters["ratio"] = (executeSeconds + paintSeconds) / floorSeconds;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;

    view.reset();
    plain.clear();
    generator.reset();
    destroyTexture(texture);
    releaseTransientPools();
}
BENCHMARK(BM_ParticleGenerator)->Arg(5000)->Arg(20000)->Arg(40000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
