// Jelly bounces of the maze cubes: named envelopes multiply into a cube's height between a floor
// factor and the template's highest height, exclusive envelopes hold the others, a relative middle
// value scales with the rest height, the colour fades to rest, and the component goes once nothing
// is left to play or to fade.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "engine/reflection/ReadLua.h"
#include "game/presentation/JellyBounceCpt.h"
#include "game/presentation/PresentationSystems.h"
#include "tests/support/GameTestWorld.h"

using namespace Kesto;
using namespace KestoTest;

namespace {

// Factors on the rest height: from start to middle over rise milliseconds, then on to end over
// fall milliseconds. minMiddle matters for relative envelopes, where it is the lower reference of
// the peak.
struct Envelope {
    const char* name;
    float start, middle, end;
    int32_t rise, fall;
    bool exclusive = false;
    bool relative = false;
    float minMiddle = 0.0f;
};

// The ease curves are left at their defaults, and the expected heights count on these being
// linear: 100 ms into a 1000 ms rise from 1 to 2 gives 1.1.
JellyBounceDesc describe(const Envelope& e) {
    JellyBounceDesc d;
    d.setName(e.name);
    d.startValue = e.start;
    d.middleValue = e.middle;
    d.endValue = e.end;
    d.startDuration = e.rise;
    d.endDuration = e.fall;
    d.isExclusive = e.exclusive;
    d.isMiddleValueRelativeToDefault = e.relative;
    d.minMiddleValue = e.minMiddle;
    return d;
}

// Templates are stored in the world's library under the hash of their name, and cubes carry the
// same hash. A test makes the template, then the cube, then plays an envelope by name and steps
// the bounce system alone.
class JellyBounceTest : public testing::Test {
protected:
    JellyBounceTest() {
        library = game.world().getOrCreateChild<EntityDataManager<EntityGD>>(std::string(), &game.world().getEntityMgr());
    }

    // A cube template offering the envelopes.
    JellyBounceCptGD* makeCubeTemplate(const char* name, const std::vector<Envelope>& envelopes, float maxHeight = 100.0f,
                                       int32_t fade = 0) {
        auto* gd = new EntityGD(library);
        auto* bounce = new JellyBounceCptGD();
        for (const Envelope& e : envelopes) bounce->fxs.push_back(describe(e));
        bounce->maxHeight = maxHeight;
        bounce->colorFadeDuration = fade;
        gd->m_definitions.push_back(bounce);
        // The record is filled in directly, under the hash that cube() gives its entity. This
        // shared hash is the only link between a cube and its template.
        library->findOrInsertRecord(HashedName(name).value).loaded = gd;
        return bounce;
    }
    // An active cube of the template at rest height rest.
    Entity* cube(const char* templateName, float rest) {
        Entity* e = game.world().createEntity(false);
        // The name need not have a record. A cube made with an unknown one simply has no template,
        // which one of the tests relies on.
        e->setGDHash(HashedName(templateName).value);
        e->addComponent<TransformCpt>();
        CubeJellyCpt* jelly = e->addComponent<CubeJellyCpt>();
        jelly->restHeight = rest;
        e->addTag(kTagActive, true);
        return e;
    }
    static float height(Entity* e) { return e->getComponent<CubeJellyCpt>()->height; }
    // Null means that the system has removed the component. Look it up again after each step, as a
    // pointer from before may be stale.
    static JellyBounceCpt* bounce(Entity* e) { return e->getComponent<JellyBounceCpt>(); }
    void step(int64_t ms) { game.world().m_jellyBounceSystem->update(ms); }
    static uint32_t hash(const char* name) { return HashedName(name).value; }

    GameTestWorld game;
    EntityDataManager<EntityGD>* library = nullptr;
};

// --- One envelope over time ---

struct Frame {
    // Time since the previous frame, not since the start. The frames of a case build on each
    // other, so changing one shifts all that follow.
    int64_t dt;
    float height;
    bool present; // the component is still on the cube after the frame
};
struct TimelineCase {
    const char* name;
    Envelope envelope;
    float rest;
    std::vector<Frame> frames;
};

class BounceTimeline : public JellyBounceTest, public testing::WithParamInterface<TimelineCase> {};

TEST_P(BounceTimeline, HeightsFollowTheEnvelope) {
    const TimelineCase& c = GetParam();
    makeCubeTemplate("cube", {c.envelope});
    Entity* e = cube("cube", c.rest);
    // The component must exist before the first step, or the frames would check a cube that
    // nothing moves.
    ASSERT_NE(playJellyBounce(e, hash(c.envelope.name)), nullptr);
    int64_t clock = 0;
    for (const Frame& f : c.frames) {
        step(f.dt);
        clock += f.dt;
        EXPECT_NEAR(height(e), f.height, 1e-5f) << "at " << clock << " ms";
        EXPECT_EQ(bounce(e) != nullptr, f.present) << "at " << clock << " ms";
    }
}

// An envelope is dropped only when its time has gone past its full length: at exactly 300 ms "pop"
// still counts, at 301 ms it is gone. The floor gives 2.0 * 0.05 = 0.1, and in ZeroDurations that
// height remains after the component has left. The relative peaks run from 1 to 2: rest height 0
// peaks at 1.0, 1.6 at 1.5 and 3.2 at 2.0.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, BounceTimeline,
    testing::Values(
        // Rises to 3 at 100 ms, back to 2 at 300 ms, kept that frame, gone on the next.
        TimelineCase{"RiseAndFall", {"pop", 1.0f, 1.5f, 1.0f, 100, 200}, 2.0f, {{0, 2.0f, true}, {100, 3.0f, true}, {200, 2.0f, true}, {1, 2.0f, false}}},
        // A combined factor under 0.05 is held at 0.05.
        TimelineCase{"FloorFactor", {"sink", 1.0f, 0.0f, 0.0f, 100, 100}, 2.0f, {{100, 0.1f, true}, {100, 0.1f, true}}},
        // Relative middle values: the peak height grows linearly with the rest height.
        TimelineCase{"RelativeTall", {"rel", 1.0f, 2.0f, 1.0f, 100, 100, false, true, 1.0f}, 3.2f, {{100, 2.0f, true}}},
        TimelineCase{"RelativeShort", {"rel", 1.0f, 2.0f, 1.0f, 100, 100, false, true, 1.0f}, 1.6f, {{100, 1.5f, true}}},
        // Rest height 0: the peak is the lower reference, never a NaN.
        TimelineCase{"RelativeAtRestZero", {"rel", 1.0f, 2.0f, 1.0f, 100, 100, false, true, 1.0f}, 0.0f, {{0, 0.0f, true}, {50, 0.5f, true}, {50, 1.0f, true}, {100, 0.0f, true}, {1, 0.0f, false}}},
        // Durations left at 0: the end value at once, then gone.
        TimelineCase{"ZeroDurations", {"flat", 0.0f, 0.0f, 0.0f, 0, 0}, 2.0f, {{0, 0.1f, true}, {16, 0.1f, false}}}),
    [](const testing::TestParamInfo<TimelineCase>& info) { return std::string(info.param.name); });

// --- Several envelopes ---

struct CapCase {
    // Two peaks of 1.5 on a rest height of 2.0 give 2.0 * 1.5 * 1.5 = 4.5, which a highest height
    // of 4.0 cuts to 4.0.
    const char* name;
    float maxHeight;
    float expected;
};
class TwoPeaks : public JellyBounceTest, public testing::WithParamInterface<CapCase> {};

TEST_P(TwoPeaks, MultiplyAndAreCappedByTheHighestHeight) {
    makeCubeTemplate("cube", {{"pop", 1.0f, 1.5f, 1.0f, 100, 200}}, GetParam().maxHeight);
    Entity* e = cube("cube", 2.0f);
    playJellyBounce(e, hash("pop"));
    // Playing the same name again adds a second entry beside the first instead of restarting it.
    playJellyBounce(e, hash("pop"));
    ASSERT_EQ(bounce(e)->active.size(), 2u);
    step(100);
    EXPECT_FLOAT_EQ(height(e), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Caps, TwoPeaks, testing::Values(CapCase{"Uncapped", 100.0f, 4.5f}, CapCase{"Capped", 4.0f, 4.0f}),
                         [](const testing::TestParamInfo<CapCase>& info) { return std::string(info.param.name); });

// After 100 ms "slow" stands at 1.1. While "solo" is listed, "slow" neither counts nor advances,
// so the height is 1.5 from "solo" alone instead of a product of the two.
TEST_F(JellyBounceTest, AnExclusiveEnvelopeFreezesTheOthersUntilItIsGone) {
    makeCubeTemplate("cube", {{"slow", 1.0f, 2.0f, 1.0f, 1000, 1000}, {"solo", 1.0f, 1.5f, 1.0f, 50, 50, true}});
    Entity* e = cube("cube", 1.0f);
    playJellyBounce(e, hash("slow"));
    step(100);
    EXPECT_FLOAT_EQ(height(e), 1.1f);
    playJellyBounce(e, hash("solo"));
    step(50);
    // Only the exclusive one counts and advances.
    EXPECT_FLOAT_EQ(height(e), 1.5f);
    EXPECT_EQ(bounce(e)->active[0].elapsed, 100);
    // "solo" lasts 100 ms and has used 50, so 51 takes it just past its end; with 50 it would
    // still be listed. "slow" stays at 100 even in this frame and moves on only in the next one,
    // to 200 and a height of 1.2.
    step(51);
    EXPECT_EQ(bounce(e)->active.size(), 1u);
    EXPECT_EQ(bounce(e)->active[0].elapsed, 100);
    step(100);
    EXPECT_EQ(bounce(e)->active[0].elapsed, 200);
    EXPECT_FLOAT_EQ(height(e), 1.2f);
}

// --- Colour and removal ---

TEST_F(JellyBounceTest, AnUnknownNameStillAddsTheComponentAndAWhiteCubeDropsItNextFrame) {
    makeCubeTemplate("cube", {{"pop", 1.0f, 1.5f, 1.0f, 100, 200}});
    Entity* e = cube("cube", 2.0f);
    // An unknown name still gives a component, just without an envelope. The cube already has its
    // rest colour, so the first step finds nothing to play or fade and removes it.
    JellyBounceCpt* added = playJellyBounce(e, hash("nothing"));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->active.empty());
    step(16);
    EXPECT_EQ(bounce(e), nullptr);
}

TEST_F(JellyBounceTest, WithoutTheFadeAColouredCubeKeepsItsComponent) {
    makeCubeTemplate("cube", {{"pop", 1.0f, 1.5f, 1.0f, 10, 10}});
    Entity* e = cube("cube", 2.0f);
    float* colour = e->getComponent<CubeJellyCpt>()->colour;
    colour[0] = 0.5f;
    playJellyBounce(e, hash("pop"));
    // Five frames make 80 ms, well past the 20 ms of the envelope. What keeps the component is the
    // red of 0.5: it differs from the rest colour, and no fade was started to bring it back.
    for (int i = 0; i < 5; ++i) step(16);
    ASSERT_NE(bounce(e), nullptr);
    EXPECT_TRUE(bounce(e)->active.empty());
    EXPECT_FLOAT_EQ(colour[0], 0.5f);
}

// Red starts at 0 and rests at 1, so the expected red equals the progress of the fade.
struct FadeCase {
    const char* name;
    int32_t duration;
    int64_t elapsed; // fade time before the frame
    float expectedRed;
};
class ColourFade : public JellyBounceTest, public testing::WithParamInterface<FadeCase> {};

TEST_P(ColourFade, RgbEaseTowardsRestAndAlphaStays) {
    const FadeCase& c = GetParam();
    makeCubeTemplate("cube", {}, 100.0f, c.duration);
    Entity* e = cube("cube", 2.0f);
    float* colour = e->getComponent<CubeJellyCpt>()->colour;
    colour[0] = 0.0f;
    // The rest alpha is 1, so a fade that touched alpha would move it away from 0.25.
    colour[3] = 0.25f;
    // The template has no envelopes. Playing a name it lacks is a way to get the bare component on
    // which a fade can be started.
    JellyBounceCpt* b = playJellyBounce(e, hash("none"));
    const float rest[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    b->startColourFade(rest);
    // Set after the fade has started, so that the next frame begins at the chosen time.
    b->fadeTime = static_cast<int32_t>(c.elapsed);
    step(16);
    EXPECT_FLOAT_EQ(colour[0], c.expectedRed);
    EXPECT_FLOAT_EQ(colour[3], 0.25f);
    // A duration of 0 at time 0 must not end up as 0 / 0; such a fade counts as finished.
    EXPECT_FALSE(std::isnan(colour[0]));
}

// The colour is worked out from the time before the frame's own 16 ms are added, which is why
// "Start" still expects 0. From there 200 / 400 gives 0.5, and 900 / 400 is held at 1.
INSTANTIATE_TEST_SUITE_P(Fades, ColourFade,
                         testing::Values(FadeCase{"Start", 400, 0, 0.0f}, FadeCase{"Half", 400, 200, 0.5f},
                                         FadeCase{"Done", 400, 400, 1.0f}, FadeCase{"Past", 400, 900, 1.0f},
                                         FadeCase{"ZeroDurationIsDone", 0, 0, 1.0f}),
                         [](const testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

TEST_F(JellyBounceTest, AFadedCubeAtRestLosesItsComponent) {
    makeCubeTemplate("cube", {}, 100.0f, 0);
    Entity* e = cube("cube", 2.0f);
    e->getComponent<CubeJellyCpt>()->colour[1] = 0.0f;
    // A rest colour other than white shows that the component may go once the cube has the colour
    // given to the fade. With a duration of 0, one step both reaches that colour and removes the
    // component.
    const float rest[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    playJellyBounce(e, hash("none"))->startColourFade(rest);
    step(16);
    EXPECT_EQ(bounce(e), nullptr);
    const float* colour = e->getComponent<CubeJellyCpt>()->colour;
    EXPECT_FLOAT_EQ(colour[1], 0.4f);
}

// --- Templates and data ---

TEST_F(JellyBounceTest, ATemplateWithoutTheDefinitionGetsNothing) {
    // This template is found but holds no JellyBounceCptGD, so nothing may be added to the cube.
    // The orphan further down has no template record at all, and the null entity covers the last
    // way to get null back.
    auto* gd = new EntityGD(library);
    library->findOrInsertRecord(hash("plain")).loaded = gd;
    Entity* e = cube("plain", 2.0f);
    EXPECT_EQ(playJellyBounce(e, hash("pop")), nullptr);
    EXPECT_EQ(bounce(e), nullptr);
    Entity* orphan = cube("no_template", 2.0f);
    EXPECT_EQ(playJellyBounce(orphan, hash("pop")), nullptr);
    EXPECT_EQ(playJellyBounce(nullptr, hash("pop")), nullptr);
}

TEST_F(JellyBounceTest, DefinitionsReadFromDataWithOmittedNumbersAsZero) {
    // The second entry has only a name, so its numbers and flags must read as 0 and false.
    const std::string lua =
        "gd = { colorFadeDuration = 300, maxHeight = 4.5, fxs = { "
        "{ name = 'a', startValue = 1, startEaseCurve = 9, startDuration = 100, middleValue = 1.5, "
        "endEaseCurve = 26, endDuration = 200, endValue = 1, isExclusive = true }, { name = 'b' } } }";
    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer(lua.c_str(), lua.size(), "gd.lua"));
    JellyBounceCptGD gd;
    reflectTop(reader, gd, "gd");
    reader.close();
    EXPECT_EQ(gd.colorFadeDuration, 300);
    EXPECT_FLOAT_EQ(gd.maxHeight, 4.5f);
    ASSERT_EQ(gd.fxs.size(), 2u);
    // Entries are looked up by hash, so this also proves that reading a name from data fills in
    // its hash. A name that is not in the list gives null.
    const JellyBounceDesc* a = gd.find(hash("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->startEaseCurve, 9);
    EXPECT_EQ(a->endDuration, 200);
    EXPECT_TRUE(a->isExclusive);
    EXPECT_FALSE(a->isMiddleValueRelativeToDefault);
    const JellyBounceDesc* b = gd.find(hash("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->startDuration, 0);
    EXPECT_EQ(b->middleValue, 0.0f);
    EXPECT_FALSE(b->isExclusive);
    EXPECT_EQ(gd.find(hash("c")), nullptr);
}

} // namespace
