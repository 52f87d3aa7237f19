// Particles: state lives and speeds, cross-fades between states, incremental moves, the chain
// life generators use, state propagation to the sprite, reading from the repository, and the
// data that must neither hang nor crash an update.

#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Random.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/Fader.h"
#include "engine/sprites/Particle.h"
#include "engine/sprites/ParticleStateView.h"
#include "engine/sprites/ParticleView.h"
#include "engine/sprites/Translator.h"

#include "ProbeDrawable.h"
#include "SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using SpriteTest::ProbeDrawable;
using SpriteTest::ProbeView;

namespace {

// Drives particles through their states in simulated time and checks what the view and its sprite
// show. A ParticleKit turns a list of StateSpec rows into a particle with a recording sprite;
// tests adjust the states, call start() to resolve the particle and make its view, then advance
// that view with execute(ms). Adjustments belong before start(), because the view is made from the
// particle there. Results are read from the view itself or from the sprite's probe view after a
// paint. The repository tests build the particle from XML text instead.
struct StateSpec {
    // In ms of the state's own time; -1 makes the state endless and 0 makes it pass on at once.
    int32_t life = 1000;
    // Index from 0 into the same list; -1, or an index outside the list, leaves the state without
    // a successor.
    int16_t next = -1;
    // Length of the cross-fade in ms, taken from the end of the life: a life of 1000 with a change
    // of 200 starts fading at 800.
    int32_t change = 0;
    // Factor on the time of the state: at 2, a life of 1000 is over after 500 ms of updates.
    float speed = 1.0f;
    bool incremental = false;
};

// A fader that hands a constant value on from the start.
template <class F>
std::unique_ptr<F> constant(float value) {
    auto fader = std::make_unique<F>();
    // With both ends equal, the progress of the fader has no influence on its value.
    fader->startValue = fader->endValue = value;
    return fader;
}

class ParticleKit {
public:
    // The rows become states in list order, so a row's position is the index that nextState and
    // setState use.
    explicit ParticleKit(const std::vector<StateSpec>& states, bool withSprite = true) {
        if (withSprite) particle.addSprite(&sprite);
        for (const StateSpec& spec : states) {
            ParticleState& state = particle.addState(nullptr);
            state.lifeDuration = spec.life;
            state.nextState = spec.next;
            state.changeStateDuration = spec.change;
            state.speed = spec.speed;
            state.incrementalMove = spec.incremental;
        }
    }
    ParticleState& state(int32_t i) { return *particle.getState(i); }
    // References are resolved before the view is made, then the view is started, which can already
    // move it on through states without life. The kit keeps the view; the returned reference ends
    // with the kit or with another start().
    ParticleView& start() {
        particle.resolveReferences();
        view.reset(static_cast<ParticleView*>(particle.createView(nullptr)));
        view->start();
        return *view;
    }
    // Null for a kit built without a sprite, since the cast passes a null pointer through.
    ProbeView* spriteView() { return static_cast<ProbeView*>(view->getSpriteView()); }
    // Paints once; the sprite's recorded matrix and alpha.
    ProbeView& paint() {
        Graphic graphic;
        view->paint(&graphic);
        // The dereference needs a sprite view, so a test without sprites has to paint its view
        // directly.
        return *spriteView();
    }

    // Members are destroyed in reverse order: the view goes first, then the particle, and last the
    // sprite whose address the particle was given.
    ProbeDrawable sprite;
    Particle particle;
    std::unique_ptr<ParticleView> view;
};

// ---- lives ---------------------------------------------------------------------------------------

struct LifeCase {
    const char* name;
    int32_t life;
    float speed;
    int64_t before; // ms of updates that leave the state running
    int64_t after;  // further ms that end it (-1: it never ends)
};

class ParticleLife : public testing::TestWithParam<LifeCase> {};

// A finite case stops 1 ms short of the end, checks that the state still runs, and then takes the
// last step, which pins the end to the millisecond.
TEST_P(ParticleLife, AStateEndsAfterItsLifeAtItsSpeed) {
    const LifeCase& c = GetParam();
    ParticleKit kit({{c.life, -1, 0, c.speed}});
    ParticleView& view = kit.start();
    view.execute(c.before);
    EXPECT_FALSE(view.isFinished());
    if (c.after < 0) {
        // Ten million ms in large steps, far beyond the finite lives used here.
        for (int i = 0; i < 100; ++i) view.execute(100000);
        EXPECT_FALSE(view.isFinished()) << "an endless state never ends by itself";
        return;
    }
    view.execute(c.after);
    EXPECT_TRUE(view.isFinished());
    // A finished view answers 0, while a running one answers -1 in the tests below.
    EXPECT_EQ(view.execute(16), 0);
}

// Elapsed time x speed equals the life: (499 + 1) x 2 = 1000 and (999 + 1) x 1 = 1000.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleLife,
                         testing::Values(LifeCase{"SpeedTwoEndsAtHalfItsLife", 1000, 2.0f, 499, 1},
                                         LifeCase{"SpeedOneEndsAtItsLife", 1000, 1.0f, 999, 1},
                                         LifeCase{"EndlessNeverEnds", -1, 1.0f, 1000, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- cross-fades ---------------------------------------------------------------------------------

TEST(ParticleCrossFade, StartsBeforeTheEndOfTheOldStateAndBlendsTheAlphas) {
    // State 1 is endless, so after the fade it stays and can be checked alone.
    ParticleKit kit({{1000, 1, 200}, {-1}});
    kit.state(0).setTransformer(0, constant<AlphaFader>(0.2f).release());
    kit.state(1).setTransformer(0, constant<AlphaFader>(0.8f).release());
    ParticleView& view = kit.start();
    // One ms before 1000 - 200 = 800, so the old state still shows alone.
    view.execute(799);
    EXPECT_FALSE(view.isCrossFading());
    EXPECT_FLOAT_EQ(kit.paint().lastAlpha, 0.2f);
    view.execute(1);
    EXPECT_TRUE(view.isCrossFading()) << "the cross-fade starts at 800 ms";
    EXPECT_EQ(view.getPendingState(), 1);
    // 100 of the 200 ms have passed, which weighs both states equally: (0.2 + 0.8) / 2 = 0.5.
    view.execute(100);
    EXPECT_NEAR(kit.paint().lastAlpha, 0.5f, 1e-5f) << "halfway: the mean of the two states' alphas";
    // Now at 999 ms, the last one inside the cross-fade; the next ms completes it and makes state
    // 1 current.
    view.execute(99);
    EXPECT_TRUE(view.isCrossFading());
    view.execute(1);
    EXPECT_FALSE(view.isCrossFading()) << "it lasts 200 ms";
    EXPECT_EQ(view.getState(), 1);
    EXPECT_FLOAT_EQ(kit.paint().lastAlpha, 0.8f);
}

TEST(ParticleCrossFade, AFromStateTurningPastHalfATurnKeepsTurningTheSameWay) {
    // State 0 turns at 100 degrees a second and fades into the unturned state 1 from 1600 ms, at
    // 160 degrees, to 1900 ms, at 190 degrees.
    ParticleKit kit({{1900, 1, 300}, {-1}});
    kit.state(0).setTransformer(0, constant<RotatorFader>(100.0f).release());
    ParticleView& view = kit.start();
    view.execute(1600);
    ASSERT_TRUE(view.isCrossFading());
    // Marks that there is no earlier frame, so the first angle is not counted as a jump.
    float previous = NAN;
    float largestJump = 0.0f;
    for (int64_t t = 1600; t < 1900; t += 10) {
        view.execute(10);
        const Matrix44& m = kit.paint().lastMatrix;
        // The matrix is stored row by row, with x translation at 3, so entries 4 and 0 are the
        // sine and cosine of the turn; the factor converts radians to degrees.
        const float angle = std::atan2(m[4], m[0]) * 57.29578f;
        if (!std::isnan(previous)) largestJump = std::max(largestJump, std::fabs(angle - previous));
        previous = angle;
    }
    // Blending 160 to 190 degrees evenly down to 0 moves about 4 to 6 degrees per frame. If the
    // from-angle flipped from 180 to -180 at 1800 ms, where its weight is a third, the result
    // would jump by about 120.
    EXPECT_LT(largestJump, 10.0f) << "the blended angle moves smoothly through the from-angle's 180 degrees";
}

// ---- moves ---------------------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    bool incremental;
    float expectedX; // after three updates of a translate by 5
    float perUpdate; // what one more update adds
};

class ParticleMove : public testing::TestWithParam<MoveCase> {};

TEST_P(ParticleMove, AFixedTranslateGivesAConstantOrAnAccumulatedPosition) {
    // An endless state with no cross-fade, so nothing but the translator and the incremental flag
    // decides the position.
    ParticleKit kit({{-1, -1, 0, 1.0f, GetParam().incremental}});
    auto translator = std::make_unique<Translator>();
    translator->x = 5.0f;
    kit.state(0).setTransformer(0, translator.release());
    ParticleView& view = kit.start();
    for (int i = 0; i < 3; ++i) view.execute(16);
    const float x = view.getCurrentStateView()->getTransform()[3];
    // The incremental row leaves expectedX unused and is judged by the growth of the next update
    // alone.
    if (!GetParam().incremental) {
        EXPECT_FLOAT_EQ(x, GetParam().expectedX);
    }
    view.execute(16);
    // Without incremental moves each update starts from the base again and adds 0; with them the 5
    // is added to the last position.
    EXPECT_FLOAT_EQ(view.getCurrentStateView()->getTransform()[3] - x, GetParam().perUpdate);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleMove,
                         testing::Values(MoveCase{"FromTheBaseEachUpdate", false, 5.0f, 0.0f},
                                         MoveCase{"Incremental", true, 0.0f, 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- chain life ----------------------------------------------------------------------------------

struct ChainCase {
    const char* name;
    std::vector<StateSpec> states;
    // In ms, or -1 for a chain that does not end.
    int64_t expected;
};

class ParticleChainLife : public testing::TestWithParam<ChainCase> {};

TEST_P(ParticleChainLife, IsTheLifeOfTheWholeChain) {
    // The chain's life is asked of the particle itself, without start() and so without a view.
    ParticleKit kit(GetParam().states);
    EXPECT_EQ(kit.particle.chainLife(), GetParam().expected);
}

// The overlap counts once: 1000 - 200 + 500 = 1300. One endless state or a loop anywhere along the
// chain gives -1, as does an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleChainLife,
    testing::Values(ChainCase{"OneState", {{1000}}, 1000},
                    ChainCase{"CrossFadeOverlapsTheStates", {{1000, 1, 200}, {500}}, 1300},
                    ChainCase{"ALoopNeverEnds", {{1000, 1, 200}, {500, 0}}, -1},
                    ChainCase{"AnEndlessStateNeverEnds", {{-1}}, -1},
                    ChainCase{"AnEndlessStateLaterInTheChainNeverEnds", {{1000, 1, 200}, {-1}}, -1},
                    ChainCase{"ANextStateOutsideTheListEndsTheChain", {{700, 9}}, 700},
                    ChainCase{"NoStates", {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- state propagation ---------------------------------------------------------------------------

TEST(ParticleStates, WithPropagationAStateGoesToTheSpriteAndRestartsTheFirstStateView) {
    // All four states are endless, so the change to state 3 comes from setState alone.
    ParticleKit kit({{-1}, {-1}, {-1}, {-1}});
    kit.particle.statePropagation = true;
    ParticleView& view = kit.start();
    view.execute(300);
    // With propagation the view of state 0 stays the current one whatever the state number is; the
    // checks after setState(3) rely on that.
    ASSERT_EQ(view.getCurrentStateView(), view.getStateView(0));
    EXPECT_EQ(view.getCurrentStateView()->getTime(), 300);
    view.setState(3);
    EXPECT_EQ(view.getState(), 3);
    EXPECT_EQ(kit.spriteView()->state, 3);
    EXPECT_EQ(view.getStateView(0)->getTime(), 0) << "the first state view restarted";
    EXPECT_EQ(view.getCurrentStateView(), view.getStateView(0));
}

TEST(ParticleStates, TheSpriteStateCodesOfAState) {
    ParticleKit kit({{-1}, {-1}, {-1}});
    // A code from 0 up is passed on as the sprite's state, while -2 stops the sprite at once.
    // State 0 keeps the default, -4.
    kit.state(1).spriteState = 7;
    kit.state(2).spriteState = -2;
    ParticleView& view = kit.start();
    EXPECT_EQ(kit.spriteView()->starts, 1) << "-4 starts a finished sprite";
    view.setState(1);
    EXPECT_EQ(kit.spriteView()->state, 7);
    view.setState(2);
    EXPECT_EQ(kit.spriteView()->stopNows, 1);
}

// ---- faults --------------------------------------------------------------------------------------

struct LoopCase {
    const char* name;
    bool executeCurrent;
};

class ParticleZeroLifeLoop : public testing::TestWithParam<LoopCase> {};

// Passing means returning: endless state changes within one update would hang the test, so it
// needs no other check.
TEST_P(ParticleZeroLifeLoop, EveryUpdateEnds) {
    // Both lives are 0 and each state names the other as its next, so there is no state to come to
    // rest in.
    ParticleKit kit({{0, 1}, {0, 0}});
    for (int32_t i = 0; i < 2; ++i) kit.state(i).executeCurrentStateDuringTransition = GetParam().executeCurrent;
    ParticleView& view = kit.start();
    for (int i = 0; i < 3; ++i) view.execute(16);
    SUCCEED() << "a chain of states without life that loops changes state a bounded number of times";
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleZeroLifeLoop,
                         testing::Values(LoopCase{"OldStateRunsDuringTheChange", true},
                                         LoopCase{"OldStateStopsForTheChange", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleStates, AStateWithoutLifePassesOnToItsNextState) {
    ParticleKit kit({{0, 1}, {-1}});
    ParticleView& view = kit.start();
    // Already true after start(), with no update in between.
    EXPECT_EQ(view.getState(), 1);
    EXPECT_FALSE(view.isFinished());
}

TEST(ParticleFaults, AParticleWithoutSpritesRunsAndShowsNothing) {
    ParticleKit kit({{1000}}, false);
    ParticleView& view = kit.start();
    EXPECT_EQ(view.getSpriteView(), nullptr);
    // A missing sprite does not end the particle: the state's life of 1000 ms still runs, and -1
    // reports that it is under way.
    EXPECT_EQ(view.execute(500), -1);
    Graphic graphic;
    view.paint(&graphic);
    view.execute(500);
    EXPECT_TRUE(view.isFinished());
}

struct AbsentCase {
    const char* name;
    int32_t startState;
};

class ParticleAbsentState : public testing::TestWithParam<AbsentCase> {};

TEST_P(ParticleAbsentState, AStateIndexOutsideTheListCountsAsAbsent) {
    // The list has one state, index 0, so both start states of the cases lie outside it, as does
    // its next state 5.
    ParticleKit kit({{1000, 5}});
    kit.particle.startState = GetParam().startState;
    ParticleView& view = kit.start();
    EXPECT_EQ(view.getCurrentStateView(), nullptr);
    EXPECT_TRUE(view.isFinished());
    EXPECT_EQ(view.execute(16), 0);
    // The sprite view exists even though no state is current; the particle must not pass the paint
    // on to it.
    kit.paint();
    EXPECT_EQ(kit.spriteView()->paints, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleAbsentState,
                         testing::Values(AbsentCase{"BeyondTheList", 4}, AbsentCase{"FarBeyond", 100000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleFaults, ANextStateOutsideTheListEndsTheParticle) {
    ParticleKit kit({{1000, 5}});
    ParticleView& view = kit.start();
    view.execute(1000);
    // The life is over after the first update; the check comes after one more, so the test leaves
    // open which of the two ends the particle.
    view.execute(16);
    EXPECT_TRUE(view.isFinished());
}

// ---- read from the repository --------------------------------------------------------------------

class ParticleRepository : public SpriteTest::ResourceRoot {
protected:
    // Writes the file first, since the repository is built from it, and captures standard output
    // during the build so that tests can look for messages in m_out. The capture has to be closed
    // again before anything else is checked. The repository stays in a member because the returned
    // drawable is used after this call.
    Drawable* read(const std::string& drawables, const char* name) {
        write("gfx/sprites.xml", "<DrawableRep><drawables>" + drawables + "</drawables></DrawableRep>");
        testing::internal::CaptureStdout();
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_out = testing::internal::GetCapturedStdout();
        return m_repository->getDrawable(m_repository->findIndex(djb2Hash(name)));
    }
    std::unique_ptr<DrawableRepository> m_repository;
    std::string m_out;
};

TEST_F(ParticleRepository, TheKeysOfAParticleAndItsStatesAreRead) {
    // The cast gives null if the name is absent or its class is another one; the assertion then
    // prints the messages of the build.
    auto* p = dynamic_cast<Particle*>(read(R"(
        <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="spark" __type__="Kesto::Particle" elmtName="glow" keepStateOnStart="true" stopState="0">
            <sprites><ELEMENT drawable="dot"/><ELEMENT drawable="-"/></sprites>
            <states>
                <ELEMENT __type__="Kesto::ParticleState" name="idle" lifeDuration="-1"/>
                <ELEMENT __type__="Kesto::ParticleState" name="start" additive="true" billboard="true"
                         cancelRotations="true" incrementalMove="true" lifeDuration="400" randomLifeDuration="50"
                         speed="2" randomSpeed="0.5" nextState="0" changeStateDuration="100"
                         executeCurrentStateDuringTransition="false" executeNextStateDuringTransition="false"
                         spriteState="3">
                    <transformers><ELEMENT __type__="Kesto::AlphaFader" endValue="0.5"/></transformers>
                </ELEMENT>
            </states>
        </ELEMENT>)",
                                           "spark"));
    ASSERT_NE(p, nullptr) << m_out;
    EXPECT_EQ(p->elmtName, "glow");
    EXPECT_TRUE(p->keepStateOnStart);
    // The sprite with drawable "-" keeps its place in the list and merely has no drawable.
    ASSERT_EQ(p->getSpriteCount(), 2);
    EXPECT_NE(p->getSprite(0)->getDrawable(), nullptr);
    EXPECT_EQ(p->getSprite(1)->getDrawable(), nullptr);
    EXPECT_EQ(p->startState, 1) << "from the name";
    EXPECT_EQ(p->stopState, 0);
    // No key and no state name sets it, so it stays at -1.
    EXPECT_EQ(p->finishedState, -1);
    ASSERT_EQ(p->getStateCount(), 2);
    const ParticleState& s = *p->getState(1);
    EXPECT_EQ(s.getIndex(), 1);
    EXPECT_EQ(s.getParticle(), p);
    EXPECT_EQ(s.getNameHash(), kStateStart);
    EXPECT_TRUE(s.additive && s.billboard && s.cancelRotations && s.incrementalMove);
    EXPECT_EQ(s.lifeDuration, 400);
    EXPECT_EQ(s.randomLifeDuration, 50);
    EXPECT_FLOAT_EQ(s.speed, 2.0f);
    EXPECT_FLOAT_EQ(s.randomSpeed, 0.5f);
    EXPECT_EQ(s.nextState, 0);
    EXPECT_EQ(s.fromState, -1) << "absent";
    EXPECT_EQ(s.changeStateDuration, 100);
    EXPECT_FALSE(s.executeCurrentStateDuringTransition || s.executeNextStateDuringTransition);
    EXPECT_EQ(s.spriteState, 3);
    EXPECT_EQ(s.getTransformerCount(), 1);
    // The idle state has no spriteState key and so shows the default code.
    EXPECT_EQ(p->getState(0)->spriteState, -4);
}

TEST_F(ParticleRepository, ASpriteLeadingBackToItsParticleIsDropped) {
    auto* p = dynamic_cast<Particle*>(read(R"(
        <ELEMENT name="loop" __type__="Kesto::Particle"><sprites><ELEMENT drawable="loop"/></sprites>
            <states><ELEMENT __type__="Kesto::ParticleState"/></states></ELEMENT>)",
                                           "loop"));
    ASSERT_NE(p, nullptr);
    // The entry itself stays in the list; its drawable is cleared, which keeps making a view from
    // recursing into the same particle.
    EXPECT_EQ(p->getSprite(0)->getDrawable(), nullptr);
    EXPECT_NE(m_out.find("leads back to the particle itself"), std::string::npos) << m_out;
    std::unique_ptr<GameElement> view(p->createView(nullptr));
    view->start();
    // The particle still runs without the dropped sprite.
    EXPECT_EQ(view->execute(16), -1);
}

} // namespace
