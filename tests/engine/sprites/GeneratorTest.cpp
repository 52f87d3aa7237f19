// Particle generators: when patterns are due, how many particles they bring, their directions and
// sprites, what a long update skips, the clock factor, where particles are painted, and the
// updates that must end (no pattern period, a full particle array).

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/Fader.h"
#include "engine/sprites/Generator.h"
#include "engine/sprites/GeneratorView.h"
#include "engine/sprites/Particle.h"
#include "engine/sprites/ParticleStateView.h"
#include "engine/sprites/ParticleView.h"

#include "ProbeDrawable.h"
#include "SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using SpriteTest::ProbeDrawable;
using SpriteTest::ProbeView;

namespace {

// A generator in code: one particle state of the given life, with a rotator that receives the
// emission angle, and the given number of sprites.
class GeneratorKit {
public:
    // The default life of 100000 ms outlasts the short tests, so a particle keeps its index and
    // its age can be read at the end. Tests about dying particles pass a shorter life.
    explicit GeneratorKit(int32_t life = 100000, int32_t spriteCount = 1) {
        auto particle = std::make_unique<Particle>();
        sprites.resize(static_cast<size_t>(spriteCount));
        for (auto& sprite : sprites) {
            sprite = std::make_unique<ProbeDrawable>();
            // The particle gets a plain pointer, while the kit keeps the ownership of the sprite.
            particle->addSprite(sprite.get());
        }
        ParticleState& state = particle->addState(nullptr);
        state.lifeDuration = life;
        auto rotator = std::make_unique<RotatorFader>();
        // The state takes over the rotator, which is why it is released from its unique_ptr here.
        // angleOf later looks it up through the state's view.
        state.setTransformer(0, rotator.release());
        generator.setParticle(std::move(particle));
        generator.multiNbParticles = 1;
    }
    // Settings have to be made on the generator before this call. References are resolved first,
    // then the generator is loaded, and only then is a view created and started.
    GeneratorView& start() {
        generator.resolveReferences();
        generator.load();
        // The cast holds only while simpleParticle is off, since with it createView returns a
        // ParticleView. The kit owns the view and the tests use a reference to it.
        view.reset(static_cast<GeneratorView*>(generator.createView(nullptr)));
        view->start();
        return *view;
    }
    // The index must be below getParticleCount(), as the pointer is used without a check.
    ParticleView& particle(int32_t i) { return *view->getParticle(i); }
    float angleOf(int32_t i) {
        auto* rotator = static_cast<RotatorFader::Executer*>(particle(i).getStateView(0)->findRotator());
        return rotator->getAngle();
    }
    // The time each pattern was due: the generator clock less the age of its particles.
    std::vector<int64_t> dueTimes(int64_t until, int64_t step) {
        // New particles are taken to be those at indices from the old count on, so no particle may
        // leave the view during the run. With steps of 10 ms the first update ends at 10 with a
        // particle aged 10, which gives a due time of 0.
        std::vector<int64_t> due;
        for (int64_t t = 0; t < until; t += step) {
            const int32_t before = view->getParticleCount();
            view->execute(step);
            for (int32_t i = before; i < view->getParticleCount(); ++i)
                due.push_back(view->getTime() - particle(i).getTime());
        }
        return due;
    }

    // Members are destroyed in reverse order: the view goes first, then the generator it shows,
    // then the sprites that the particle points to. Moving these lines would change that.
    std::vector<std::unique_ptr<ProbeDrawable>> sprites;
    Generator generator;
    std::unique_ptr<GeneratorView> view;
};

// ---- timing --------------------------------------------------------------------------------------

TEST(GeneratorPatterns, TheFirstPatternWaitsItsDelayThenOneFollowsEveryPeriod) {
    GeneratorKit kit;
    kit.generator.firstPatternDelay = 100;
    kit.generator.patternDeltaTime = 50;
    kit.generator.multiNbParticles = 2;
    GeneratorView& view = kit.start();
    // One millisecond short of the delay, so that the next update of 1 ms shows the pattern falls
    // due at exactly 100 ms. The 49 + 1 steps below do the same for the period.
    view.execute(99);
    EXPECT_EQ(view.getParticleCount(), 0);
    const int32_t counts[] = {2, 4, 6};
    view.execute(1);
    EXPECT_EQ(view.getParticleCount(), counts[0]) << "at 100 ms";
    for (int i = 1; i < 3; ++i) {
        view.execute(49);
        EXPECT_EQ(view.getParticleCount(), counts[i - 1]);
        view.execute(1);
        EXPECT_EQ(view.getParticleCount(), counts[i]) << "at " << 100 + 50 * i << " ms";
    }
}

TEST(GeneratorPatterns, OneLongUpdateEmitsTheDuePatternAdvancedByItsLateness) {
    GeneratorKit kit;
    kit.generator.firstPatternDelay = 100;
    kit.generator.patternDeltaTime = 50;
    kit.generator.multiNbParticles = 2;
    GeneratorView& view = kit.start();
    // Only the pattern of 100 ms is due by 120 ms, the next one being at 150. Its particles start
    // 120 - 100 = 20 ms old, so a long frame does not set them back.
    view.execute(120);
    ASSERT_EQ(view.getParticleCount(), 2);
    EXPECT_EQ(kit.particle(0).getTime(), 20);
    EXPECT_EQ(kit.particle(1).getTime(), 20);
}

struct WindowCase {
    const char* name;
    // Length of an emission window in ms. 0 means no windows, and patterns then go on without a
    // break.
    int32_t duration;
    // Time from the end of a window to the start of the next. -1 means that no other window
    // follows.
    int32_t pause;
    // The times, on the generator's clock, at which a pattern is expected.
    std::vector<int64_t> due;
};

class GeneratorWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(GeneratorWindows, PatternsFollowEachOtherOnlyInsideTheWindows) {
    GeneratorKit kit;
    // A window of 100 ms has room for patterns at 0, 40 and 80, since 120 falls outside it. With a
    // pause of 200 the next window opens at 300, and the period is counted afresh from there.
    kit.generator.patternDeltaTime = 40;
    kit.generator.patternDuration = GetParam().duration;
    kit.generator.nextPatternDelay = GetParam().pause;
    kit.start();
    // The 70 updates end at 700 ms, so the last pattern that can be seen at a period of 40 is the
    // one at 680.
    EXPECT_EQ(kit.dueTimes(700, 10), GetParam().due);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneratorWindows,
    testing::Values(WindowCase{"RepeatedWindows", 100, 200, {0, 40, 80, 300, 340, 380, 600, 640, 680}},
                    WindowCase{"OneWindow", 100, -1, {0, 40, 80}},
                    WindowCase{"NoWindows", 0, 0, {0, 40, 80, 120, 160, 200, 240, 280, 320, 360, 400, 440, 480, 520, 560, 600, 640, 680}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeneratorPatterns, AfterASingleWindowTheViewEndsWithItsLastParticle) {
    GeneratorKit kit(500);
    kit.generator.patternDeltaTime = 40;
    kit.generator.patternDuration = 100;
    kit.generator.nextPatternDelay = -1;
    GeneratorView& view = kit.start();
    // Eleven updates reach 110 ms, just past the window. The view must go on, because patterns at
    // 0, 40 and 80 ms have left particles that live for 500 ms.
    for (int i = 0; i < 11; ++i) view.execute(10);
    EXPECT_EQ(view.getNextPattern(), -1) << "emission is over after 100 ms";
    EXPECT_FALSE(view.isFinished());
    for (int i = 11; i < 57; ++i) view.execute(10);
    EXPECT_EQ(view.getTime(), 570);
    EXPECT_FALSE(view.isFinished()) << "the particle of the pattern at 80 ms lives until 580 ms";
    // These updates run to 600 ms. The last particle ends at 580 but leaves in a later update, so
    // the end is not checked at 580 itself.
    for (int i = 57; i < 60; ++i) view.execute(10);
    EXPECT_TRUE(view.isFinished());
    // A finished view can still be updated: it returns 0 instead of -1.
    EXPECT_EQ(view.execute(10), 0);
}

// ---- directions ----------------------------------------------------------------------------------

TEST(GeneratorAngles, ASweepGivesThePatternTheAngleOfItsTime) {
    GeneratorKit kit;
    kit.generator.endAngle = 90.0f;
    kit.generator.angleSweepDuration = 1000;
    kit.generator.firstPatternDelay = 250;
    // A period far longer than the test leaves a single pattern to look at.
    kit.generator.patternDeltaTime = 10000;
    GeneratorView& view = kit.start();
    view.execute(250);
    ASSERT_EQ(view.getParticleCount(), 1);
    // The sweep is linear: a pattern due at 250 of 1000 ms gets a quarter of the 90 degrees, 22.5.
    EXPECT_FLOAT_EQ(kit.angleOf(0), 22.5f);
}

TEST(GeneratorAngles, APatternSpreadsItsParticlesOverItsGlobalAngle) {
    GeneratorKit kit;
    kit.generator.startAngle = 10.0f;
    kit.generator.multiNbParticles = 4;
    kit.generator.multiGlobalAngle = 360.0f;
    kit.generator.patternDeltaTime = 10000;
    GeneratorView& view = kit.start();
    // An update of 0 ms is enough to emit a pattern that is due at time 0.
    view.execute(0);
    ASSERT_EQ(view.getParticleCount(), 4);
    // The step is 360 / 4 = 90 degrees, counted from the start angle: 10, 100, 190, 280. Dividing
    // by 3 would put the last particle on top of the first, a full turn away.
    const float expected[] = {10.0f, 100.0f, 190.0f, 280.0f};
    for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(kit.angleOf(i), expected[i]) << i;
}

// ---- sprites -------------------------------------------------------------------------------------

struct SpriteCase {
    const char* name;
    uint16_t perPattern;
    // When true, the rotation moves on once per pattern and its particles share a sprite. When
    // false, it moves on with each particle.
    bool samePerPattern;
    std::vector<int32_t> sprites;
};

class GeneratorSprites : public testing::TestWithParam<SpriteCase> {};

TEST_P(GeneratorSprites, WithoutRandomParticlesTheSpritesAreUsedInTurn) {
    GeneratorKit kit(100000, 3);
    kit.generator.randomParticles = false;
    kit.generator.sameMultiParticles = GetParam().samePerPattern;
    kit.generator.multiNbParticles = GetParam().perPattern;
    kit.generator.patternDeltaTime = 10;
    GeneratorView& view = kit.start();
    // Patterns at 0, 10, 20 and 30 ms are all emitted in this update, both ends included, so each
    // case expects four times its particles per pattern.
    view.execute(30);
    std::vector<int32_t> used;
    // Particles are stored in the order of their emission, so reading them by index gives back the
    // order in which sprites were used.
    for (int32_t i = 0; i < view.getParticleCount(); ++i) used.push_back(kit.particle(i).getSpriteIndex());
    EXPECT_EQ(used, GetParam().sprites);
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratorSprites,
                         testing::Values(SpriteCase{"OnePerPattern", 1, false, {0, 1, 2, 0}},
                                         SpriteCase{"EachParticleTheNext", 2, false, {0, 1, 2, 0, 1, 2, 0, 1}},
                                         SpriteCase{"OneSpritePerPattern", 2, true, {0, 0, 1, 1, 2, 2, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GeneratorSprites, ALongUpdateSkipsDeadPatternsButKeepsTheSpriteRotation) {
    GeneratorKit kit(100, 3);
    kit.generator.randomParticles = false;
    kit.generator.patternDeltaTime = 10;
    GeneratorView& view = kit.start();
    // Emits pattern 0 by itself, so that the long update starts with a live particle already in
    // the view.
    view.execute(0);
    ASSERT_EQ(view.getParticleCount(), 1);
    view.execute(1000);
    // Patterns 1 to 89 (10 to 890 ms) would be dead: only those of 900 to 1000 ms are built.
    std::vector<int32_t> built;
    // The age filter leaves out the particle of pattern 0, which is now 1000 ms old and may still
    // be in the view. An age of exactly 100 is kept, which is the pattern at 900 ms.
    for (int32_t i = 0; i < view.getParticleCount(); ++i)
        if (kit.particle(i).getTime() <= 100) built.push_back(kit.particle(i).getSpriteIndex());
    // The sprite is the pattern's number modulo 3, and 90 % 3 is 0. The skipped patterns must
    // therefore still be counted in the rotation.
    const std::vector<int32_t> expected = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}; // patterns 90 to 100
    EXPECT_EQ(built, expected);
}

// ---- long updates ----------------------------------------------------------------------------------

// What a view shows: the age and sprite of each live particle, in order.
std::vector<std::pair<int64_t, int32_t>> shown(GeneratorKit& kit) {
    std::vector<std::pair<int64_t, int32_t>> out;
    for (int32_t i = 0; i < kit.view->getParticleCount(); ++i)
        out.emplace_back(kit.particle(i).getTime(), kit.particle(i).getSpriteIndex());
    return out;
}

// The times are in ms, and the fields are copied onto the generator by configure. update is the
// length of the whole run, done in one go by one kit and in small steps by the other.
struct LongUpdateCase {
    const char* name;
    uint32_t period;
    int32_t windowLength;
    int32_t pause;
    uint16_t firstDelay;
    uint16_t perPattern;
    bool samePerPattern;
    int64_t update;
};

void configure(GeneratorKit& kit, const LongUpdateCase& c) {
    // Random sprites would differ between the two kits. Used in turn, they can be compared one by
    // one.
    kit.generator.randomParticles = false;
    kit.generator.patternDeltaTime = c.period;
    kit.generator.patternDuration = c.windowLength;
    kit.generator.nextPatternDelay = c.pause;
    kit.generator.firstPatternDelay = c.firstDelay;
    kit.generator.multiNbParticles = c.perPattern;
    kit.generator.sameMultiParticles = c.samePerPattern;
}

class GeneratorLongUpdate : public testing::TestWithParam<LongUpdateCase> {};

// One long update passes over the patterns whose particles would be dead in whole periods, and
// shows what updates of a few milliseconds show: the same particles, of the same ages and sprites,
// and the sprite rotation goes on from the same sprite.
TEST_P(GeneratorLongUpdate, ShowsWhatShortUpdatesShow) {
    const LongUpdateCase& c = GetParam();
    // A life of 95 ms leaves few particles alive at the end of a run. Four sprites make a slip in
    // the rotation visible unless it is a multiple of four.
    GeneratorKit once(95, 4), stepped(95, 4);
    configure(once, c);
    configure(stepped, c);
    once.start().execute(c.update);
    GeneratorView& view = stepped.start();
    // The last step is shortened so that both clocks stop at the same time: 100003 ms is 14286
    // steps of 7 and one of 1.
    for (int64_t t = 0; t < c.update; t += 7) view.execute(std::min<int64_t>(7, c.update - t));
    // A view whose single window is over ends with its last particle.
    ASSERT_EQ(once.view->isFinished(), stepped.view->isFinished());
    // Once finished, the clocks need not agree, as short updates can find the end of the view long
    // before the single update is over.
    if (!once.view->isFinished()) {
        ASSERT_EQ(once.view->getTime(), stepped.view->getTime());
    }
    // Particles that came to their end in the last update leave in the next one.
    for (int i = 0; i < 3; ++i) {
        // The update of 0 ms only lets ended particles leave. The two of 61 ms then bring new
        // patterns, which show whether both rotations go on from the same sprite.
        once.view->execute(i == 0 ? 0 : 61);
        stepped.view->execute(i == 0 ? 0 : 61);
        EXPECT_EQ(shown(once), shown(stepped)) << "after " << once.view->getTime() << " ms";
        // Equal particles are not enough: the time of the next pattern must agree too, or the
        // views would drift apart later.
        EXPECT_EQ(once.view->getNextPattern(), stepped.view->getNextPattern());
    }
}

// The cases vary how the period meets the windows. A window of 60000 ms has lost its last particle
// by 60095, so that view must end, whereas with one of 99950 ms particles emitted from 99905 on
// are still alive at 100000. The update of 100003 ms is no multiple of its period, so ages are not
// round.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneratorLongUpdate,
    testing::Values(LongUpdateCase{"EveryPeriod", 10, 0, 0, 0, 1, false, 100003},
                    LongUpdateCase{"SeveralPerPattern", 13, 0, 0, 500, 3, false, 100000},
                    LongUpdateCase{"OneSpritePerPattern", 9, 0, 0, 0, 2, true, 100000},
                    LongUpdateCase{"RepeatedWindows", 40, 100, 200, 0, 1, false, 100050},
                    LongUpdateCase{"WindowsAcrossPauses", 70, 100, 20, 0, 1, false, 100000},
                    LongUpdateCase{"NeverInAPause", 50, 100, 10, 30, 1, false, 100000},
                    LongUpdateCase{"PausesTooShort", 7, 100, 1, 0, 1, false, 100000},
                    LongUpdateCase{"OneWindowOverDuringTheUpdate", 10, 60000, -1, 0, 1, false, 100000},
                    LongUpdateCase{"OneWindowOpenAtTheEnd", 10, 99950, -1, 0, 1, false, 100000},
                    LongUpdateCase{"StartsLate", 25, 0, 0, 60000, 1, false, 100000}),
    [](const auto& info) { return std::string(info.param.name); });

struct HugeUpdateCase {
    const char* name;
    // Multiplies the update before it reaches the generator's clock: 16 ms at 1.0e7 are 160
    // million ms, more than the 86.4 million of a day.
    float globalSpeed;
    int64_t update;
};

class GeneratorHugeUpdate : public testing::TestWithParam<HugeUpdateCase> {};

// An update of a day of generator time, a pattern every millisecond: it ends, and shows the particles
// of the patterns of the last 100 ms, each with the sprite its place in the rotation gives it.
TEST_P(GeneratorHugeUpdate, EndsWithTheParticlesOfItsLastPatterns) {
    GeneratorKit kit(100, 3);
    kit.generator.randomParticles = false;
    kit.generator.patternDeltaTime = 1;
    kit.generator.globalSpeed = GetParam().globalSpeed;
    GeneratorView& view = kit.start();
    view.execute(GetParam().update);
    const int64_t total = view.getTime();
    ASSERT_GE(total, int64_t{86400000});
    // Ages 0 to 100 are all alive, both ends included, so a pattern each millisecond leaves 101
    // particles and not 100.
    ASSERT_EQ(view.getParticleCount(), 101);
    for (int32_t i = 0; i < view.getParticleCount(); ++i) {
        const int64_t due = total - kit.particle(i).getTime();
        // The oldest particle comes first: index 0 was due 100 ms before the end and index 100 at
        // the end.
        EXPECT_EQ(due, total - 100 + i);
        // With one pattern per millisecond from 0 on, a pattern's number is its due time, so its
        // sprite is that time modulo 3, however many patterns were passed over.
        EXPECT_EQ(kit.particle(i).getSpriteIndex(), due % 3) << "pattern due at " << due;
    }
    // Stopped, the next huge update emits nothing and the particles die (they leave in the update
    // after the one that ends them).
    view.stop();
    view.execute(GetParam().update);
    view.execute(GetParam().update);
    EXPECT_EQ(view.getParticleCount(), 0);
    EXPECT_TRUE(view.isFinished());
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratorHugeUpdate,
                         testing::Values(HugeUpdateCase{"GlobalSpeedOfTenMillion", 1.0e7f, 16},
                                         HugeUpdateCase{"ADay", 1.0f, 86400000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GeneratorClock, AGlobalSpeedOfOneHalfHalvesTheClock) {
    GeneratorKit kit;
    kit.generator.globalSpeed = 0.5f;
    kit.generator.patternDeltaTime = 10000;
    GeneratorView& view = kit.start();
    // Emits the particle at time 0, so that the next update ages it from its birth.
    view.execute(0);
    view.execute(100);
    EXPECT_EQ(view.getTime(), 50);
    // The factor reaches the particle as well as the view: 100 ms give 50 on both clocks, applied
    // once and not twice.
    EXPECT_EQ(kit.particle(0).getTime(), 50);
}

TEST(GeneratorViews, ASimpleParticleGivesASingleParticleView) {
    GeneratorKit kit;
    // The kit's start is not used here, because it casts the new view to a GeneratorView.
    kit.generator.simpleParticle = true;
    std::unique_ptr<GameElement> player(kit.generator.createPlayer(nullptr));
    std::unique_ptr<GameElement> view(kit.generator.createView(nullptr));
    EXPECT_NE(dynamic_cast<ParticleView*>(player.get()), nullptr);
    EXPECT_NE(dynamic_cast<ParticleView*>(view.get()), nullptr);
}

// ---- placement -----------------------------------------------------------------------------------

struct PlacementCase {
    const char* name;
    bool bind;
    // Free particles keep x 100, where they were first painted. Bound ones move to 300 with the
    // emitter.
    float firstAfterMove; // where the first particle is painted once the emitter moved to x 300
};

class GeneratorPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(GeneratorPlacement, FreeParticlesStayWhereTheyWereBornAndBoundOnesFollow) {
    GeneratorKit kit;
    kit.generator.bindPosition = GetParam().bind;
    kit.generator.patternDeltaTime = 100;
    GeneratorView& view = kit.start();
    // The particle is born before the emitter's place is known to the view, and the paint that
    // follows gives it its place.
    view.execute(0);
    Graphic graphic;
    graphic.translate(100.0f, 50.0f, 0.0f);
    view.paint(&graphic);
    auto* first = static_cast<ProbeView*>(kit.particle(0).getSpriteView());
    // Elements 3 and 7 of the matrix hold the x and y of the translation.
    EXPECT_FLOAT_EQ(first->lastMatrix[3], 100.0f);
    EXPECT_FLOAT_EQ(first->lastMatrix[7], 50.0f);
    // Translations add up: 100 + 200 puts the emitter at x 300, with y unchanged.
    graphic.translate(200.0f, 0.0f, 0.0f);
    // Painting at the new place before the next update lets the view know the emitter's position
    // when the second particle is born.
    view.paint(&graphic);
    view.execute(100);
    view.paint(&graphic);
    ASSERT_EQ(view.getParticleCount(), 2);
    EXPECT_FLOAT_EQ(first->lastMatrix[3], GetParam().firstAfterMove);
    auto* second = static_cast<ProbeView*>(kit.particle(1).getSpriteView());
    EXPECT_FLOAT_EQ(second->lastMatrix[3], 300.0f) << "born at the emitter's new place";
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratorPlacement,
                         testing::Values(PlacementCase{"Free", false, 100.0f}, PlacementCase{"Bound", true, 300.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- faults --------------------------------------------------------------------------------------

TEST(GeneratorFaults, WithoutAPatternPeriodEachUpdateEmitsOnePattern) {
    GeneratorKit kit;
    GeneratorView& view = kit.start();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(view.execute(16), -1);
        EXPECT_EQ(view.getParticleCount(), i);
    }
}

TEST(GeneratorFaults, EmissionStopsAtTheMostParticlesAViewHoldsWithOneMessage) {
    // A life of -1 never ends, so no particle leaves to make room and the view must come up
    // against its limit.
    GeneratorKit kit(-1);
    kit.generator.multiNbParticles = 30000;
    kit.generator.patternDeltaTime = 10;
    GeneratorView& view = kit.start();
    testing::internal::CaptureStdout();
    // The first update already has patterns due at 0 and 10 ms, 60000 particles in all, and fills
    // the view. The other two find it full and must not repeat the message.
    for (int i = 0; i < 3; ++i) view.execute(10);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(view.getParticleCount(), 40960);
    // The storage stops growing at the limit too, instead of doubling past it.
    EXPECT_EQ(view.getCapacity(), 40960u);
    const std::string message = "40960 particles are alive";
    ASSERT_NE(out.find(message), std::string::npos) << out;
    // The second search starts one character after the first match, so it finds only another copy
    // of the message.
    EXPECT_EQ(out.find(message, out.find(message) + 1), std::string::npos) << "said once";
}

TEST(GeneratorFaults, ParticlesWithoutSpritesRunAndShowNothing) {
    GeneratorKit kit(50, 0);
    kit.generator.patternDeltaTime = 10;
    GeneratorView& view = kit.start();
    view.execute(30);
    // Patterns at 0, 10, 20 and 30 ms: particles are counted and aged even with no sprite to show.
    EXPECT_EQ(view.getParticleCount(), 4);
    Graphic graphic;
    // Painting must get through particles that have no sprite view.
    view.paint(&graphic);
    view.stop();
    while (!view.isFinished()) view.execute(10);
    // The loop above ends only if particles without sprites still die after their 50 ms once
    // emission has stopped.
    EXPECT_EQ(view.getParticleCount(), 0);
}

// ---- read from the repository --------------------------------------------------------------------

class GeneratorRepository : public SpriteTest::ResourceRoot {};

TEST_F(GeneratorRepository, AGeneratorAndItsParticleAreRead) {
    // The attributes get values that, as far as possible, differ from one another, so one read
    // into the wrong field shows up below.
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="sparks" __type__="Kesto::Generator" randomParticles="false" globalSpeed="2" startAngle="5"
                 endAngle="50" angleSweepDuration="300" randomAngle="4" startRandomX="3" startRandomY="6"
                 bindPosition="true" multiNbParticles="7" multiGlobalAngle="180" randomMultiNbParticles="2"
                 randomMultiDeltaAngle="1.5" sameMultiParticles="true" firstPatternDelay="20" patternDeltaTime="30"
                 patternDeltaTimeRandom="9" patternDuration="400" nextPatternDelay="-1">
            <PARTICLE __type__="Kesto::Particle">
                <sprites><ELEMENT drawable="dot"/></sprites>
                <states><ELEMENT __type__="Kesto::ParticleState" lifeDuration="700"/></states>
            </PARTICLE>
        </ELEMENT></drawables></DrawableRep>)");
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    // Drawables are found by the hash of their name. The cast gives null for a drawable of another
    // type, which the next check catches.
    auto* g = dynamic_cast<Generator*>(repository.getDrawable(repository.findIndex(djb2Hash("sparks"))));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->getParticle(), nullptr);
    // The particle must point back to the generator that was read around it.
    EXPECT_EQ(g->getParticle()->getGenerator(), g);
    // The sprite names its drawable as text, "dot", and by now that name must have been resolved
    // to the drawable itself.
    EXPECT_NE(g->getParticle()->getSprite(0)->getDrawable(), nullptr);
    EXPECT_FALSE(g->randomParticles);
    EXPECT_FLOAT_EQ(g->globalSpeed, 2.0f);
    EXPECT_FLOAT_EQ(g->startAngle, 5.0f);
    EXPECT_FLOAT_EQ(g->endAngle, 50.0f);
    EXPECT_EQ(g->angleSweepDuration, 300);
    EXPECT_FLOAT_EQ(g->randomAngle, 4.0f);
    EXPECT_EQ(g->startRandomX, 3);
    EXPECT_EQ(g->startRandomY, 6);
    EXPECT_TRUE(g->bindPosition);
    EXPECT_EQ(g->multiNbParticles, 7);
    EXPECT_FLOAT_EQ(g->multiGlobalAngle, 180.0f);
    EXPECT_EQ(g->randomMultiNbParticles, 2);
    EXPECT_FLOAT_EQ(g->randomMultiDeltaAngle, 1.5f);
    EXPECT_TRUE(g->sameMultiParticles);
    EXPECT_EQ(g->firstPatternDelay, 20);
    EXPECT_EQ(g->patternDeltaTime, 30u);
    EXPECT_EQ(g->patternDeltaTimeRandom, 9);
    EXPECT_EQ(g->patternDuration, 400);
    EXPECT_EQ(g->nextPatternDelay, -1);
    // The longest life is read after load, and comes from the particle's only state, 700 ms.
    g->load();
    EXPECT_EQ(g->getMaxLife(), 700);
    // Balances the load above before the repository that holds the generator is destroyed.
    g->unload();
}

} // namespace
