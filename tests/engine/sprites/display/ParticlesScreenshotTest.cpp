// Particles in a frame: the program runs headless for a few frames of a state that builds, from
// the game's own drawable repository, the laser's yellow end-of-beam generator, runs it for 200 ms
// in fixed steps of 20 ms before its first paint, and paints it about the centre of the logical
// screen on every frame (the particles born before the first paint are placed there). By then two
// rings of six sparks have left the emitter: the older one, 72 units out, must cross a circle of
// that radius in several separate spots, with the emitter itself and the space well beyond the
// rings left dark. The picture is kept as test-data/sprites/particles.png.

#include "engine/app/GameState.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/GeneratorView.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Kesto;

namespace {

constexpr float kCentreX = 960.0f, kCentreY = 540.0f;
constexpr int kSteps = 10;
constexpr int64_t kStep = 20;

int g_framesPainted = 0;
int g_particles = 0;

class ParticlesState : public GameState {
public:
    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_built) build();
        if (!m_view) return;
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        batcher->pushState();
        batcher->translate(kCentreX, kCentreY, 0.0f);
        m_view->paint(batcher);
        batcher->popState();
        batcher->endPaint();
        g_particles = m_view->getParticleCount();
        ++g_framesPainted;
    }

private:
    void build() {
        m_built = true;
        m_view.reset(dynamic_cast<GeneratorView*>(createDrawableView(djb2Hash("laser_particles_fire_end_set_yellow"), nullptr)));
        ASSERT_NE(m_view, nullptr);
        m_view->load();
        m_view->start();
        for (int i = 0; i < kSteps; ++i) m_view->execute(kStep);
    }

    bool m_built = false;
    std::unique_ptr<GeneratorView> m_view;
};

class ParticlesApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new ParticlesState() : GAMEApplication::createState(kind);
    }
};

bool litAt(const KestoTest::ShotImage& image, float logicalX, float logicalY) {
    const unsigned char* p = image.at(logicalX / 1920.0f, logicalY / 1080.0f);
    return p[0] > 60 && p[1] > 50;
}

TEST(ParticlesScreenshot, RingsOfSparksSurroundTheEmitterInSeparateSpots) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "sprites", "particles.png", "4", services, []() -> GAMEApplication* { return new ParticlesApplication(); });
    ASSERT_GT(image.width, 0u);
    EXPECT_GT(g_framesPainted, 0);
    EXPECT_EQ(g_particles, 12) << "two patterns of six";

    // Around the circle the older ring's sparks cross, count the separate lit arcs.
    constexpr float kRadius = 72.0f;
    int arcs = 0;
    bool previous = litAt(image, kCentreX + kRadius, kCentreY);
    const bool first = previous;
    for (int degree = 1; degree < 360; ++degree) {
        const float a = static_cast<float>(degree) * 0.017453292f;
        const bool lit = litAt(image, kCentreX + kRadius * std::cos(a), kCentreY + kRadius * std::sin(a));
        if (lit && !previous) ++arcs;
        previous = lit;
    }
    if (first && !previous) ++arcs;
    EXPECT_GE(arcs, 5) << "separate sparks all around the emitter";
    EXPECT_LE(arcs, 6);
    EXPECT_FALSE(litAt(image, kCentreX, kCentreY)) << "the emitter itself stays dark";
    for (int degree = 0; degree < 360; degree += 15) {
        const float a = static_cast<float>(degree) * 0.017453292f;
        EXPECT_FALSE(litAt(image, kCentreX + 160.0f * std::cos(a), kCentreY + 160.0f * std::sin(a)))
            << "nothing beyond the rings at " << degree << " degrees";
    }
}

} // namespace
