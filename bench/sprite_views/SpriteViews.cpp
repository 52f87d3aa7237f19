// Sprites per second of the engine's sprite path against a minimal Vulkan program. For 1,000,
// 10,000 and 50,000 32x32 sub-image views drawn 1:1 and alpha blended, the views of the game's
// "menu_cursor" (read from resIOS/gfx/sprites.xml) are painted headless with SubImageView::paint
// through a batcher of the application's capacity and the Vulkan backend into the 1280x720
// offscreen image, two frames in flight. In the same run the one-file instanced-quad program
// (InstancedQuads.cpp) draws the same quads of the same atlas on the same device. Prints both
// rates and their ratio (medians of rounds that alternate the two). Run with VK_DRIVER_FILES
// pointing at the driver to measure.
//
//   bench_sprite_views [seconds per round, default 1] [--as-before] [--count N]
//
// --as-before measures the engine as it was before its sprite path was tuned: a depth and stencil
// attachment on the 2D frame, batches of the factory's 3,000 sprites, no pixel-exact nearest
// sampling (the logical screen is not mapped onto the viewport) and the batch's one colour
// interpolated per pixel (no program that takes it as a parameter). --count measures that one
// count only.
//
// Both sides are timed alike: from an idle device, over whole frames, until the device is idle
// again.
#include "bench/SpriteBenchSetup.h"
#include "bench/sprite_views/InstancedQuads.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/SubImage.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "platform/IPFileMgr.h"

#include <lodepng.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "engine/files/ResourceRoot.h"

using namespace Kesto;

namespace {

constexpr float kWidth = 1280.0f, kHeight = 720.0f;
constexpr float kSize = 32.0f;
constexpr float kAlpha = 0.5f;
// The application's sprite batcher holds this many sprites.
constexpr int32_t kBatcherCapacity = 10000;

// Top-left corners spread over the screen, the same every run.
std::vector<float> corners(int count) {
    std::vector<float> xy(static_cast<size_t>(count) * 2);
    uint32_t seed = 12345;
    for (size_t i = 0; i < xy.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float unit = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        xy[i] = static_cast<float>(static_cast<int>(unit * ((i % 2 ? kHeight : kWidth) - kSize)));
    }
    return xy;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2]
                                : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Runs frames until `seconds` have passed (at least 10 after 4 warm-up frames), from an idle device
// until it is idle again; sprites per second.
template <class Frame, class Idle>
double measure(int count, double seconds, Frame&& frame, Idle&& waitIdle) {
    for (int i = 0; i < 4; ++i) frame();
    waitIdle();
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0.0;
    while (frames < 10 || elapsed < seconds) {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    waitIdle();
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(count) * frames / elapsed;
}

class EngineSprites {
public:
    explicit EngineSprites(bool asBefore) : m_asBefore(asBefore) {}

    bool start() {
        m_device = std::make_unique<DeviceMgr>();
        // One logical unit per pixel: the views are drawn 1:1.
        m_device->setPhysicalSizeCurrent(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        m_device->setLogicalSize(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        if (!m_asBefore) m_device->setViewport(0, 0, static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        // The frame draws only 2D: no depth or stencil attachment.
        SpriteBench::startOffscreen(static_cast<uint32_t>(kWidth), static_cast<uint32_t>(kHeight), m_asBefore);
        FileMgr::setRoot(Kesto::builtResourceRoot());
        m_files = std::make_unique<IPFileMgr>();

        m_programs = SpriteBench::installSpritePrograms();
        if (m_asBefore)
            Graphic::setDefaultShaderProgram(DefaultProgram::kTexture | DefaultProgram::kUniformColor, nullptr);

        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_image = getSubImageByHash(djb2Hash("menu_cursor"));
        return m_image != nullptr;
    }

    double run(const std::vector<float>& xy, double seconds) {
        std::vector<std::unique_ptr<GameElement>> views;
        for (size_t i = 0; i < xy.size(); i += 2) {
            views.emplace_back(createDrawableView(djb2Hash("menu_cursor"), nullptr));
            views.back()->load();
            views.back()->start();
        }
        Graphic graphic;
        VertexBufferSpritesGraphic batcher(&graphic, m_asBefore ? VertexBufferSpritesGraphic::kDefaultCapacity
                                                                : kBatcherCapacity);
        VKGraphicContext* vk = VKGraphicContext::get();
        // The picture is anchored at its centre.
        const float anchorX = m_image->getAnchorX(), anchorY = m_image->getAnchorY();
        const double rate = measure(
            static_cast<int>(views.size()), seconds, [&] {
            beginFrame();
            graphic.beginPaint();
            batcher.beginPaint();
            batcher.setAlpha(kAlpha);
            for (size_t i = 0; i < views.size(); ++i) {
                batcher.pushState();
                batcher.translate(xy[2 * i] + anchorX, xy[2 * i + 1] + anchorY, 0.0f);
                views[i]->paint(&batcher);
                batcher.popState();
            }
            batcher.endPaint();
            graphic.endPaint();
            vk->endFrame(); }, [vk] { vkDeviceWaitIdle(vk->getDevice()); });
        for (auto& view : views) {
            view->stop();
            view->unload();
        }
        return rate;
    }

    void stop() {
        Resource::unuse(m_image);
        m_repository.reset();
        SpriteBench::removeSpritePrograms(m_programs);
        VKGraphicContext::get()->shutdown();
    }

    SubImage* image() const { return m_image; }

private:
    std::unique_ptr<DeviceMgr> m_device;
    std::unique_ptr<IPFileMgr> m_files;
    std::unique_ptr<DrawableRepository> m_repository;
    SpriteBench::SpritePrograms m_programs;
    SubImage* m_image = nullptr;
    bool m_asBefore;
};

} // namespace

int main(int argc, char** argv) {
    double seconds = 1.0;
    bool asBefore = false;
    std::vector<int> counts = {1000, 10000, 50000};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--as-before") asBefore = true;
        else if (arg == "--count" && i + 1 < argc) counts = {std::clamp(std::atoi(argv[++i]), 1, 50000)};
        else seconds = std::atof(argv[i]);
    }
    constexpr int kRounds = 9;

    EngineSprites sprites(asBefore);
    if (!sprites.start()) {
        std::fprintf(stderr, "bench_sprite_views: no sub-image \"menu_cursor\" in gfx/sprites.xml\n");
        return 1;
    }
    QuadRun run;
    run.capacity = 50000;
    run.size = kSize;
    run.alpha = kAlpha;
    run.u0 = static_cast<float>(sprites.image()->getClipX());
    run.v0 = static_cast<float>(sprites.image()->getClipY());
    run.u1 = static_cast<float>(sprites.image()->getClipRight());
    run.v1 = static_cast<float>(sprites.image()->getClipBottom());
    const std::string atlas = std::string(Kesto::builtResourceRoot()) + sprites.image()->getImageName();
    if (lodepng::decode(run.rgba, run.pictureWidth, run.pictureHeight, atlas) != 0) {
        std::fprintf(stderr, "bench_sprite_views: cannot read %s\n", atlas.c_str());
        return 1;
    }
    InstancedQuads reference;
    std::string error;
    if (!reference.init(run, error)) {
        std::fprintf(stderr, "bench_sprite_views: reference: %s\n", error.c_str());
        return 1;
    }

    // The two take turns, so that a busy machine slows both alike. Each round gives one ratio; the
    // medians of the rounds are printed (rates and ratio), and the spread of the round ratios.
    std::printf("%8s %22s %22s %8s %17s\n", "sprites", "engine sprites/s", "reference sprites/s", "ratio",
                "rounds' ratios");
    for (int count : counts) {
        const std::vector<float> xy = corners(count);
        std::vector<double> engine, quads, ratios;
        for (int round = 0; round < kRounds; ++round) {
            const double rate = sprites.run(xy, seconds);
            const uint32_t frames = static_cast<uint32_t>(std::max(10.0, rate * seconds / count));
            const double elapsed = reference.draw(xy, frames, error);
            if (elapsed <= 0.0) {
                std::fprintf(stderr, "bench_sprite_views: reference: %s\n", error.c_str());
                return 1;
            }
            engine.push_back(rate);
            quads.push_back(static_cast<double>(count) * frames / elapsed);
            ratios.push_back(engine.back() / quads.back());
        }
        const double low = *std::min_element(ratios.begin(), ratios.end());
        const double high = *std::max_element(ratios.begin(), ratios.end());
        std::printf("%8d %22.0f %22.0f %8.2f %8.2f - %5.2f\n", count, median(engine), median(quads), median(ratios), low,
                    high);
        std::fflush(stdout);
    }
    sprites.stop();
    return 0;
}
