// Skinned sprites per frame: a sprite of 50 bones (a root, 7 children, 6 grandchildren each), each
// bone turning along its own looping path, carries 20 sub-image references on every bone (1,000 in
// all). Its view is executed and painted through the sprite batcher every frame on a graphic
// without a GPU backend. Beside it the floor: the same 1,000 sub-image views painted under the same
// matrices through the same batcher. Each run prints microseconds per frame for the bones, the
// references and the painting, the floor, (bones + references + painting) / floor, and the
// allocations made per frame (beside those of the set-up, which show that the count sees them).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/SpriteBenchSetup.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/graphics/TransientBuffers.h"
#include "engine/sprites/ASMRefPatchDrawableExecuter.h"
#include "engine/sprites/AnimatedSkinedMeshSprite.h"
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"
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
constexpr int kRefsPerBone = 20;

class BenchImage : public SubImage {
public:
    explicit BenchImage(Texture* texture) {
        m_texture = texture;
        setClip(0, 0, 32, 32);
        setAnchor(16.0f, 16.0f);
    }
    ~BenchImage() override { m_texture = nullptr; }
};

std::unique_ptr<Sprites::AnimatedBone> makeBone(int index, float x, float y) {
    auto bone = std::make_unique<Sprites::AnimatedBone>();
    bone->name = "b" + std::to_string(index);
    bone->pose.x = x, bone->pose.y = y;
    auto path = std::make_unique<AffineTranslateXY>();
    AffineTranslatePathPoint a, b;
    a.time = 0;
    b.time = 1000 + 37 * index;
    b.angleZ = 360.0f;
    b.x = 5.0f;
    path->path.points = {a, b};
    auto state = std::make_unique<Sprites::AnimatedBoneState>();
    state->setPath(std::move(path));
    bone->addState(std::move(state));
    return bone;
}

std::unique_ptr<AnimatedSkinedMeshSprite> makeSprite(BenchImage& image) {
    auto sprite = std::make_unique<AnimatedSkinedMeshSprite>();
    sprite->addState(std::make_unique<Sprites::ASMState>())->loop = true;
    int index = 0;
    Sprites::AnimatedBone* root = sprite->setRootBone(makeBone(index++, 0.0f, 0.0f));
    for (int c = 0; c < 7; ++c) {
        Sprites::AnimatedBone* child = root->addChild(makeBone(index++, 60.0f, 10.0f * static_cast<float>(c)));
        for (int g = 0; g < 6; ++g) child->addChild(makeBone(index++, 40.0f, 5.0f * static_cast<float>(g)));
    }
    for (int b = 0; b < index; ++b) {
        for (int r = 0; r < kRefsPerBone; ++r) {
            auto ref = std::make_unique<Sprites::ASMRef>();
            ref->drawable = "b" + std::to_string(b);
            ref->setDrawable(&image);
            sprite->addReference(std::move(ref));
        }
    }
    sprite->resolveReferences();
    sprite->finishReferences();
    return sprite;
}

void BM_SkinnedSprite(benchmark::State& state) {
    const int64_t setupStart = g_allocations.load();
    DeviceMgr device;
    device.setLogicalSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
    setGraphicsBackend(nullptr);
    resizeTransientPools(2);
    Texture* texture = SpriteBench::makeTexture();
    BenchImage image(texture);
    std::unique_ptr<AnimatedSkinedMeshSprite> sprite = makeSprite(image);
    std::unique_ptr<AnimatedSkinedMeshSpriteView> view(
        static_cast<AnimatedSkinedMeshSpriteView*>(sprite->createPlayer(nullptr)));
    view->load();
    view->start();
    view->execute(16);

    // The floor: as many plain views of the same image, under the references' matrices.
    const int32_t refs = view->getReferenceExecuterCount();
    std::vector<std::unique_ptr<GameElement>> plain;
    std::vector<const Matrix44*> matrices;
    for (int32_t i = 0; i < refs; ++i) {
        plain.emplace_back(image.createView(nullptr));
        plain.back()->start();
        matrices.push_back(&static_cast<Sprites::ASMRefPatchDrawableExecuter*>(view->getReferenceExecuter(i))->getMatrix());
    }

    Graphic graphic;
    VertexBufferSpritesGraphic batcher(&graphic, VertexBufferSpritesGraphic::kDefaultCapacity);
    auto frame = [&](double* seconds) {
        using Clock = std::chrono::steady_clock;
        advanceTransientPools();
        graphic.beginPaint();
        const auto t0 = Clock::now();
        view->getRootBone()->execute(16);
        const auto t1 = Clock::now();
        for (int32_t i = 0; i < refs; ++i) view->getReferenceExecuter(i)->execute(16);
        const auto t2 = Clock::now();
        batcher.beginPaint();
        batcher.pushState();
        batcher.translate(kWidth / 2.0f, kHeight / 2.0f, 0.0f);
        view->paint(&batcher);
        batcher.popState();
        batcher.endPaint();
        const auto t3 = Clock::now();
        batcher.beginPaint();
        batcher.pushState();
        batcher.translate(kWidth / 2.0f, kHeight / 2.0f, 0.0f);
        for (size_t i = 0; i < plain.size(); ++i) {
            batcher.pushState();
            batcher.multMatrix(*matrices[i]);
            plain[i]->paint(&batcher);
            batcher.popState();
        }
        batcher.popState();
        batcher.endPaint();
        const auto t4 = Clock::now();
        graphic.endPaint();
        if (seconds) {
            seconds[0] += std::chrono::duration<double>(t1 - t0).count();
            seconds[1] += std::chrono::duration<double>(t2 - t1).count();
            seconds[2] += std::chrono::duration<double>(t3 - t2).count();
            seconds[3] += std::chrono::duration<double>(t4 - t3).count();
        }
    };
    for (int i = 0; i < 4; ++i) frame(nullptr); // every pool buffer made once

    double seconds[4] = {0.0, 0.0, 0.0, 0.0};
    const int64_t allocationsBefore = g_allocations.load();
    for (auto _ : state) frame(seconds);
    const int64_t allocations = g_allocations.load() - allocationsBefore;
    state.counters["allocs_setup"] = static_cast<double>(allocationsBefore - setupStart);

    const double perFrame = 1e6 / static_cast<double>(state.iterations());
    state.counters["bones"] = static_cast<double>(sprite->getBoneCount());
    state.counters["refs"] = static_cast<double>(refs);
    state.counters["us_bones"] = seconds[0] * perFrame;
    state.counters["us_refs"] = seconds[1] * perFrame;
    state.counters["us_paint"] = seconds[2] * perFrame;
    state.counters["us_floor"] = seconds[3] * perFrame;
    state.counters["ratio"] = (seconds[0] + seconds[1] + seconds[2]) / seconds[3];
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());

    view->unload();
    view.reset();
    plain.clear();
    sprite.reset();
    destroyTexture(texture);
    releaseTransientPools();
}
BENCHMARK(BM_SkinnedSprite)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
