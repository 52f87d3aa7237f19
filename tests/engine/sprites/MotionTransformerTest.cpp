// Motion, target-seeking and event transformers.

#include "engine/sprites/Accelerator.h"
#include "engine/sprites/EventTransformer.h"
#include "engine/sprites/IncrementalRotator.h"
#include "engine/sprites/IncrementalTargetV.h"

#include "tests/engine/sprites/TransformerTestTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Kesto;
using SpriteTest::make;
using SpriteTest::Rig;

// Runs sprite transformers frame by frame on a recording target and compares what they leave there
// with values worked out by hand. A Rig takes its transformers in running order, and frameAt,
// runTo or a direct execute then advances it. In a chain, the target carries the result of one
// transformer on to the next, so the order of the list matters. The event tests look at firing
// times and active sub-elements instead of positions.
TEST(Accelerator, DistanceAlongItsDirection) {
    const struct {
        const char* what;
        float speed, acceleration;
        bool limits;
        float speedMin, speedMax;
        // Distances covered since time 0, not per frame: the free case gives 100 x 1 + 50 x 1 =
        // 150 at 1 s and 100 x 2 + 50 x 4 = 400 at 2 s.
        float at1, at2;
    } cases[] = {
        {"free", 100.0f, 50.0f, false, 0.0f, 100.0f, 150.0f, 400.0f},
        // The speed 100 + 2 x 50 T reaches 200 at 1 s, then stays.
        {"speedMax 200", 100.0f, 50.0f, true, 0.0f, 200.0f, 150.0f, 350.0f},
        // Without acceleration: a speed above speedMin drops to it at once, a lower one stays.
        {"no acceleration, above speedMin", 100.0f, 0.0f, true, 40.0f, 200.0f, 40.0f, 80.0f},
        {"no acceleration, below speedMin", 20.0f, 0.0f, true, 40.0f, 200.0f, 20.0f, 40.0f},
    };
    for (const auto& c : cases) {
        Rig rig({make<Accelerator>([&](Accelerator& a) {
            // At 90 degrees the whole distance shows in y, and x has to stay 0.
            a.angle = 90.0f;
            a.speed = c.speed;
            a.acceleration = c.acceleration;
            a.speedLimits = c.limits;
            a.speedMin = c.speedMin;
            a.speedMax = c.speedMax;
        })});
        rig.frameAt(1000);
        EXPECT_NEAR(rig.target.y, c.at1, 1e-3f) << c.what;
        EXPECT_NEAR(rig.target.x, 0.0f, 1e-3f) << c.what;
        rig.frameAt(2000);
        EXPECT_NEAR(rig.target.y, c.at2, 1e-3f) << c.what;
        EXPECT_EQ(rig.target.nonFinite, 0) << c.what;
    }
}

TEST(IncrementalTarget, AlphaReachesItsTargetExactly) {
    // The first frame leaves 500 - 10 = 490 ms and takes 10/490 off the alpha, so 240/490 is left
    // at 250 ms and 10/490 at 480 ms.
    Rig fit({make<IncrementalTargetAlpha>([](IncrementalTargetV& t) { t.duration = 500; })});
    // The remaining time is counted after adding the frame: linear to 0 at 490 ms.
    fit.runTo(250, 10);
    EXPECT_NEAR(fit.target.alpha, 240.0f / 490.0f, 1e-5f);
    fit.runTo(480, 10);
    EXPECT_GT(fit.target.alpha, 0.0f);
    fit.runTo(490, 10);
    EXPECT_EQ(fit.target.alpha, 0.0f);
    fit.runTo(700, 10);
    EXPECT_EQ(fit.target.alpha, 0.0f);

    Rig bounded({make<IncrementalTargetAlpha>([](IncrementalTargetV& t) {
        // With fitDuration off, speedMax sets the pace: 0.02 per frame of 10 ms, which brings the
        // alpha from 1 to 0 in about 500 ms, well before 600.
        t.fitDuration = false;
        t.speedMax = 2.0f;
    })});
    bounded.runTo(10, 10);
    EXPECT_NEAR(bounded.target.alpha, 0.98f, 1e-6f) << "at most 0.002 per ms";
    bounded.runTo(600, 10);
    EXPECT_NEAR(bounded.target.alpha, 0.0f, 1e-6f);
    const float reached = bounded.target.alpha;
    bounded.executers.execute(0);
    EXPECT_EQ(bounded.target.alpha, reached) << "a frame of 0 ms writes the value back";
}

TEST(IncrementalTarget, AngleTurnsTheShortWayAndHandsItsSpeedOn) {
    Rig rig({make<IncrementalTargetAngleZ>([](IncrementalTargetV& t) {
                 t.target = 10.0f;
                 t.fitDuration = false;
                 t.speedMax = 1.0f;
             }),
             make<IncrementalRotator>([](IncrementalRotator& r) {
                 r.speed = 0.5f;
                 r.acceleration = 1.0f;
             })});
    rig.target.angle = 350.0f;
    rig.runTo(10, 10);
    // 350 is -10 within half a turn of 10: one frame of 10 ms at 1 degree per ms reaches 0; the
    // rotator after it goes on from that speed, easing it towards its own by 0.01.
    EXPECT_NEAR(rig.target.rotationSpeed, 0.99f, 1e-6f);
    // The rotator adds 0.99 degrees per ms x 10 ms to the 0 that the first transformer reached.
    EXPECT_NEAR(rig.target.angle, 9.9f, 1e-5f);
}

TEST(EventTransformer, FiresAtItsTimes) {
    const auto setState = [](int32_t start, int32_t period, bool enable) {
        return make<SpriteSetStateTransformer>([=](SpriteSetStateTransformer& t) {
            t.start = start;
            t.period = period;
            t.stateNum = 3;
            t.enable = enable;
        });
    };
    const struct {
        const char* what;
        Transformer* transformer;
        int64_t firstDt;
        // Times in ms. A period of 0 fires once; with 500, the firing after 1100 would be at 1600,
        // past the end of the run.
        std::vector<int64_t> fired;
    } cases[] = {
        {"at 0, on a first frame of 0 ms", setState(0, 0, true), 0, {0}},
        {"at 100, every 500 ms", setState(100, 500, true), 10, {100, 600, 1100}},
        {"not enabled", setState(100, 500, false), 10, {}},
    };
    for (const auto& c : cases) {
        Rig rig({c.transformer});
        // The first frame goes straight to the executers, so its time is set by hand; runTo then
        // carries on from it.
        rig.target.time = c.firstDt == 0 ? 0 : 10;
        rig.executers.execute(c.firstDt);
        rig.runTo(1200, 10);
        // The min keeps the copied range within the first 16 entries, even if more changes were
        // counted.
        std::vector<int64_t> fired(rig.target.stateChangeTimes.begin(),
                                   rig.target.stateChangeTimes.begin() + std::min(rig.target.stateChanges, 16));
        EXPECT_EQ(fired, c.fired) << c.what;
    }

    Rig sub({make<SpriteStartSubElementTransformer>([](SpriteStartSubElementTransformer& t) {
                 t.start = 50;
                 t.elmtNum = 1;
                 t.enable = true;
             }),
             make<SpriteStartSubElementTransformer>([](SpriteStartSubElementTransformer& t) {
                 t.start = 100;
                 t.elmtNum = 1;
                 t.stopMode = true;
                 t.enable = true;
             })});
    // 60 ms lies between the start of element 1 at 50 ms and its stop at 100 ms by the second
    // transformer, which has stopMode set.
    sub.runTo(60, 10);
    EXPECT_TRUE(sub.target.subElements[1].isActive());
    EXPECT_FALSE(sub.target.subElements[0].isActive());
    sub.runTo(100, 10);
    EXPECT_FALSE(sub.target.subElements[1].isActive());
}
