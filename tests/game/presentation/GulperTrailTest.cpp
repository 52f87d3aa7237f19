// Title-character trails: segments laid and turned as the character changes direction, expiring a
// second of game clock after a turn, run at the character's pace, following the character, tinted
// in the player colour; the three particle emitters kept as children; and the drawing of the
// segments in the scene camera's space.

#include "support/GameTestWorld.h"
#include "tests/engine/sprites/SpriteTestFiles.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/presentation/Display.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/rules/powers/PowerTextKeys.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldSystems.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// Every quad with the model-view matrix and the colour it was drawn with.
class RecordingGraphic : public Graphic {
public:
    // A copy taken at the moment of drawing, because the graphic's matrix and colour are shared
    // state that changes from one segment to the next.
    struct Quad {
        Matrix44 matrix;
        float r, g, b, a;
    };
    // The texture and the rectangle are ignored. Tests look at where and in which colour a quad is
    // drawn, so no real texture is needed.
    void drawQuad(Texture*, float, float, float, float, float, float, float, float, float) override {
        quads.push_back({getMatrix(), getRed(), getGreen(), getBlue(), getAlpha()});
    }
    std::vector<Quad> quads;
};

class GulperTrailTest : public SpriteTest::ResourceRoot {
protected:
    // The resource root must be set up before the sprite file is written, and the repository that
    // reads the file is made before the world whose entities ask for drawables by name. TearDown
    // undoes these steps in reverse.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // The order inside a bundle gives the state numbers: in "emitter", slow, medium and fast
        // are states 0, 1 and 2. The running picture of "trail" is an animation of two 1000 ms
        // frames, so its clock can be seen to advance by small steps.
        write("gfx/sprites.xml", R"(<DrawableRep><drawables>
            <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
            <ELEMENT name="blink" __type__="Kesto::ImagesAnimation">
                <frames>
                    <ELEMENT image="dot" duration="1000"/>
                    <ELEMENT image="dot" duration="1000"/>
                </frames>
            </ELEMENT>
            <ELEMENT name="trail" __type__="Kesto::DrawableBundle">
                <elements>
                    <ELEMENT ref="blink" name="running"/>
                    <ELEMENT ref="dot" name="turn"/>
                    <ELEMENT ref="dot" name="reverse"/>
                </elements>
            </ELEMENT>
            <ELEMENT name="emitter" __type__="Kesto::DrawableBundle">
                <elements>
                    <ELEMENT ref="dot" name="slow"/>
                    <ELEMENT ref="dot" name="medium"/>
                    <ELEMENT ref="dot" name="fast"/>
                </elements>
            </ELEMENT>
        </drawables></DrawableRep>)");
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        trailGD.setName("trail");
        trailGD.setParticleChild("normal_fx");
        trailGD.setParticleEnergizedChild("energized_fx");
        // No layout called "particles_sick" is made below. The smoke's layout is chosen by the
        // power-down type, and the tests use this name to find the child once it hangs on the
        // character.
        trailGD.setParticleSickChild("particles_sick");
        emitterGD.setName("emitter");
        // Three different values, none of them 1, so the definition's colour can be told from the
        // untouched white of a trail and from the player colours.
        gulperGD.color[0] = 0.25f, gulperGD.color[1] = 0.5f, gulperGD.color[2] = 0.75f;

        game = std::make_unique<GameTestWorld>();
        game->world().activateAll();
        // The three layouts differ in what the trail can draw on. "gulper" has a title character
        // but no move state, "runner" adds the move state that gives a speed, and "plain" has
        // neither, so colour, emitters and pace fall back.
        Entity* gulper = game->makeLayout("gulper");
        gulper->addComponent<TransformCpt>(nullptr, false);
        gulper->addComponent<DirectionCpt>(nullptr, false);
        gulper->addComponent<GulperCpt>(&gulperGD, false);
        gulper->addComponent<GulperTrailCpt>(&trailGD, false);
        gulper->addComponent<ViewLayerCpt>(nullptr, false);
        Entity* runner = game->makeLayout("runner");
        runner->addComponent<TransformCpt>(nullptr, false);
        runner->addComponent<DirectionCpt>(nullptr, false);
        runner->addComponent<GulperCpt>(&gulperGD, false);
        runner->addComponent<MoveStateCpt>(&moveGD, false);
        runner->addComponent<GulperTrailCpt>(&trailGD, false);
        Entity* plain = game->makeLayout("plain");
        plain->addComponent<TransformCpt>(nullptr, false);
        plain->addComponent<DirectionCpt>(nullptr, false);
        plain->addComponent<GulperTrailCpt>(&trailGD, false);
        // The last two names are the smoke layouts for power-down types 0 and 1. The four share
        // one drawable with three pictures, so an emitter is told apart by its child name or its
        // layout hash, not by its look.
        for (const char* name : {"normal_fx", "energized_fx", "gulper_over_smoke_powerdown1", "gulper_over_smoke_powerdown2"}) {
            Entity* fx = game->makeLayout(name);
            fx->addComponent<TransformCpt>(nullptr, false);
            fx->addComponent<DrawableCpt>(&emitterGD, false);
        }
    }
    // The world goes first, since its segments and emitters hold views made from the repository's
    // drawables. The files go last.
    void TearDown() override {
        game.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    GulperTrailSystem& trails() { return *game->world().m_gulperTrailSystem; }
    // Replaces `character`, which the helpers below work on. A character spawned earlier stays in
    // the world, but step() no longer updates it.
    Entity* spawn(const char* layout = "gulper") {
        character = game->spawnActive(layout, 2.5f, 3.5f);
        return character;
    }
    GulperTrailCpt& trail() { return *character->getComponent<GulperTrailCpt>(); }
    // Must not be called after spawn("plain"): that layout has no GulperCpt, and the pointer is
    // dereferenced unchecked.
    GulperCpt& gulper() { return *character->getComponent<GulperCpt>(); }
    void head(float x, float y) { character->getComponent<DirectionCpt>()->motion = Vector2(x, y); }
    void moveTo(float x, float y) { character->getComponent<TransformCpt>()->position = Vector2(x, y); }
    // One trail update at the clock now (dt 16 ms).
    void step(int64_t now, bool matchOver = false, int64_t dt = 16) { trails().updateTrail(character, dt, now, matchOver); }
    // The world's children are made by the child system's update, as in a frame.
    void makeChildren() {
        // A trail update merely leaves a request for an emitter. The child system turns it into an
        // entity and the engine then activates it, so child() finds a new emitter only after both
        // calls, in this order.
        game->world().m_childTransformSystem->update();
        game->engine->activateSpawnedActors();
    }
    Entity* child(const char* name) { return ChildTransformSystem::getChild(character, HashedName(name).value); }
    // Tolerates a missing entity, component or view, so running() can be asked about a child that
    // does not exist. It is then false, the same answer as for a stopped emitter.
    static GameElement* viewOf(Entity* entity) {
        DrawableCpt* drawable = entity ? entity->getComponent<DrawableCpt>() : nullptr;
        return drawable ? drawable->view : nullptr;
    }
    static bool running(Entity* entity) { return viewOf(entity) && !viewOf(entity)->isStopped(); }

    // The layouts point at these definitions, so a test may change one after SetUp, as with
    // moveGD.speed or the trail's name. They are declared before the world, so they also outlive
    // it.
    GulperTrailCptGD trailGD;
    DrawableCptGD emitterGD;
    GulperCptGD gulperGD;
    MoveStateCptGD moveGD;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<GameTestWorld> game;
    Entity* character = nullptr;
};

TEST_F(GulperTrailTest, ATurnLetsTheOldSegmentPlayItsTurnAndStartsANewOneAtTheTurningPoint) {
    spawn();
    head(1, 0);
    step(100);
    ASSERT_EQ(trail().segments.size(), 1u);
    EXPECT_EQ(trail().segments[0].angle, 0.0f);
    // An expiry of -1 marks the segment still being laid. It gets a real time once the character
    // changes direction.
    EXPECT_EQ(trail().segments[0].expiry, -1);
    EXPECT_EQ(trail().segments[0].view->getState(), GulperTrailSystem::kStateRunning);

    moveTo(4.5f, 3.5f);
    step(200);
    EXPECT_EQ(trail().segments[0].position, Vector2(4.5f, 3.5f)) << "the current segment follows";

    head(0, 1);
    step(300);
    ASSERT_EQ(trail().segments.size(), 2u);
    // The turn was seen at 300, and 300 + 1000 = 1300.
    EXPECT_EQ(trail().segments[0].expiry, 1300);
    EXPECT_EQ(trail().segments[0].view->getState(), GulperTrailSystem::kStateTurn);
    EXPECT_EQ(trail().segments[0].position, Vector2(4.5f, 3.5f));
    EXPECT_EQ(trail().segments[1].angle, 90.0f);
    EXPECT_EQ(trail().segments[1].position, Vector2(4.5f, 3.5f));

    moveTo(4.5f, 5.0f);
    step(1299);
    ASSERT_EQ(trail().segments.size(), 2u);
    EXPECT_EQ(trail().segments[0].position, Vector2(4.5f, 3.5f)) << "the old segment stays where it turned";
    EXPECT_EQ(trail().segments[1].position, Vector2(4.5f, 5.0f));
    // Expiry is reached at the exact time: the old segment is there at 1299 and gone at 1300. The
    // segment being laid then moves down to index 0.
    step(1300);
    ASSERT_EQ(trail().segments.size(), 1u);
    EXPECT_EQ(trail().segments[0].angle, 90.0f);
}

// One change of direction and the picture expected on the segment that was being laid before it.
struct TurnCase {
    const char* name;
    float fromX, fromY, toX, toY;
    int32_t oldState;
};

class GulperTrailTurns : public GulperTrailTest, public testing::WithParamInterface<TurnCase> {};

TEST_P(GulperTrailTurns, PutTheOldSegmentInItsTurnPicture) {
    const TurnCase& c = GetParam();
    spawn();
    head(c.fromX, c.fromY);
    step(10);
    head(c.toX, c.toY);
    // Ten milliseconds after the first step, so the old segment has not expired and is still at
    // index 0.
    step(20);
    ASSERT_FALSE(trail().segments.empty());
    EXPECT_EQ(trail().segments[0].view->getState(), c.oldState);
}

// Opposite directions do not give the same picture. Right to left goes from 0 to 180 degrees and
// up to down from 90 to 270, both a rise of 180, and play the reverse picture. The ways back are a
// fall of 180 and play the ordinary turn, as do a quarter turn and a stop.
INSTANTIATE_TEST_SUITE_P(Trail, GulperTrailTurns,
                         testing::Values(TurnCase{"RightToLeft", 1, 0, -1, 0, GulperTrailSystem::kStateReverse},
                                         TurnCase{"LeftToRight", -1, 0, 1, 0, GulperTrailSystem::kStateTurn},
                                         TurnCase{"UpToDown", 0, 1, 0, -1, GulperTrailSystem::kStateReverse},
                                         TurnCase{"DownToUp", 0, -1, 0, 1, GulperTrailSystem::kStateTurn},
                                         TurnCase{"RightToUp", 1, 0, 0, 1, GulperTrailSystem::kStateTurn},
                                         TurnCase{"RightToStanding", 1, 0, 0, 0, GulperTrailSystem::kStateTurn}),
                         [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

struct AngleCase {
    const char* name;
    float x, y, angle;
};

// Needs no world or sprite files, because angleOf is static and works on two numbers. The angles
// can be compared exactly, as they come from a fixed set and not from trigonometry.
class GulperTrailAngles : public testing::TestWithParam<AngleCase> {};

TEST_P(GulperTrailAngles, FollowTheDirectionVector) {
    EXPECT_EQ(GulperTrailSystem::angleOf(GetParam().x, GetParam().y), GetParam().angle);
}

// The longer axis wins and a tie goes to the vertical: (-2, 1) is left, 180, while (1, 1) is up,
// 90. No direction gives -1, which is not a real angle and so differs from heading right, 0.
INSTANTIATE_TEST_SUITE_P(Trail, GulperTrailAngles,
                         testing::Values(AngleCase{"Right", 1, 0, 0}, AngleCase{"Left", -1, 0, 180}, AngleCase{"Up", 0, 1, 90},
                                         AngleCase{"Down", 0, -1, 270}, AngleCase{"DiagonalCountsAsVertical", 1, 1, 90},
                                         AngleCase{"DiagonalDown", -1, -1, 270}, AngleCase{"MostlyLeft", -2, 1, 180},
                                         AngleCase{"Standing", 0, 0, -1}),
                         [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

TEST_F(GulperTrailTest, TwoTurnsWithinASecondKeepAtMostTwoSegments) {
    spawn();
    head(1, 0);
    step(0);
    head(0, 1);
    step(100);
    head(-1, 0);
    // The first segment, laid at 0 degrees, would have lasted until 1100, but the second turn at
    // 200 drops it early to keep the count at two. What remains is the 90 degree segment, expiring
    // at 200 + 1000, and the new one.
    step(200);
    ASSERT_EQ(trail().segments.size(), 2u);
    EXPECT_EQ(trail().segments[0].angle, 90.0f);
    EXPECT_EQ(trail().segments[0].expiry, 1200);
    EXPECT_EQ(trail().segments[1].angle, 180.0f);
}

TEST_F(GulperTrailTest, WhileTheMatchIsOverNoSegmentStartsAndTheLastExpires) {
    spawn();
    head(1, 0);
    step(0);
    // The end of the match acts like standing still: the trail's angle goes to -1 and the open
    // segment is given 50 + 1000 = 1050 as its expiry.
    step(50, true);
    ASSERT_EQ(trail().segments.size(), 1u);
    EXPECT_EQ(trail().angle, -1.0f);
    EXPECT_EQ(trail().segments[0].expiry, 1050);
    // A new heading would normally start a segment. With the match over it is ignored, and the old
    // segment still runs out on time.
    head(0, 1);
    step(100, true);
    EXPECT_EQ(trail().segments.size(), 1u) << "no new segment while over";
    step(1050, true);
    EXPECT_TRUE(trail().segments.empty());
}

TEST_F(GulperTrailTest, SegmentsRunInFrameTimeWithoutAMoveStateAndAtTheSpeedOverThreeWithOne) {
    spawn("plain");
    head(1, 0);
    // A step of 0 ms lays the segment without running it, so the time read next is a clean
    // starting point.
    step(0, false, 0);
    const int64_t before = trail().segments[0].view->getTime();
    step(10, false, 40);
    EXPECT_EQ(trail().segments[0].view->getTime() - before, 40);

    // Set before the spawn and reached through the layout's pointer. The assertion below makes
    // sure the movement system really yields 6, since the expected 80 rests on it: 40 ms * 6 / 3.
    moveGD.speed = 6.0f;
    spawn("runner");
    ASSERT_FLOAT_EQ(game->world().m_movementSystem->computeSpeed(character).speed, 6.0f);
    head(1, 0);
    step(0, false, 0);
    const int64_t start = trail().segments[0].view->getTime();
    step(10, false, 40);
    EXPECT_EQ(trail().segments[0].view->getTime() - start, 80) << "twice as fast at speed 6";
}

TEST_F(GulperTrailTest, TheColourIsThePlayerColourOrTheDefinitionsForNoPlayer) {
    spawn();
    head(1, 0);
    gulper().playerIndex = 2;
    step(0);
    EXPECT_FLOAT_EQ(trail().colour[0], 236.0f / 255.0f);
    EXPECT_FLOAT_EQ(trail().colour[1], 70.0f / 255.0f);
    EXPECT_FLOAT_EQ(trail().colour[2], 1.0f);
    EXPECT_FLOAT_EQ(trail().colour[3], 1.0f);
    // The colour is worked out again at each update, so losing the player index brings back the
    // definition's colour on the next step.
    gulper().playerIndex = -1;
    step(16);
    EXPECT_FLOAT_EQ(trail().colour[0], 0.25f);
    EXPECT_FLOAT_EQ(trail().colour[1], 0.5f);
    EXPECT_FLOAT_EQ(trail().colour[2], 0.75f);
}

TEST_F(GulperTrailTest, WithoutATitleCharacterTheColourAndEmittersAreLeftAlone) {
    spawn("plain");
    head(1, 0);
    step(0);
    makeChildren();
    // The trail itself does not need a title character: the segment is laid, in the default white.
    EXPECT_EQ(trail().segments.size(), 1u);
    for (float v : trail().colour) EXPECT_EQ(v, 1.0f);
    // Asking for an emitter is what gives the character this component, so its absence shows that
    // no request was made at all.
    EXPECT_EQ(character->getComponent<ChildTransformCpt>(), nullptr) << "no emitter asked for";
}

struct SpeedCase {
    const char* name;
    float speed;
    int32_t state;
};

class GulperTrailParticleSpeeds : public GulperTrailTest, public testing::WithParamInterface<SpeedCase> {};

// Two steps are needed. The first can only ask for the emitter, and after makeChildren() has made
// it the second has a view whose picture it can set. The last check ties that picture to the
// static function that picks it.
TEST_P(GulperTrailParticleSpeeds, PickTheNormalParticlesPicture) {
    moveGD.speed = GetParam().speed;
    spawn("runner");
    ASSERT_FLOAT_EQ(game->world().m_movementSystem->computeSpeed(character).speed, GetParam().speed);
    head(1, 0);
    step(0);
    makeChildren();
    ASSERT_TRUE(running(child("particles")));
    step(16);
    EXPECT_EQ(viewOf(child("particles"))->getState(), GetParam().state);
    EXPECT_EQ(GulperTrailSystem::particleStateFor(GetParam().speed), GetParam().state);
}

// Each limit belongs to the faster side: below 4.5 is picture 0, from 4.5 up to but not including
// 6 is picture 1, and from 6 on is picture 2.
INSTANTIATE_TEST_SUITE_P(Trail, GulperTrailParticleSpeeds,
                         testing::Values(SpeedCase{"Slow", 4.0f, 0}, SpeedCase{"ExactlyFourAndAHalf", 4.5f, 1},
                                         SpeedCase{"Between", 5.5f, 1}, SpeedCase{"ExactlySix", 6.0f, 2},
                                         SpeedCase{"Fast", 7.0f, 2}),
                         [](const testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

// An update makes at most one change to the emitters, so the order can be read off step by step:
// 16 asks for the energized one, 32 for the smoke, 48 stops the normal one, and 64 finds nothing
// left to do. The normal emitter keeps running until both others are there.
TEST_F(GulperTrailTest, EnergizedAndSickStartTheEnergizedEmitterThenTheSmokeAndStopTheNormalOne) {
    spawn();
    head(1, 0);
    step(0);
    makeChildren();
    ASSERT_TRUE(running(child("particles")));

    gulper().powerUpType = 0;
    gulper().powerDownType = 0;
    step(16);
    makeChildren();
    EXPECT_TRUE(running(child("particles_energized")));
    EXPECT_EQ(child("particles_sick"), nullptr) << "one change a frame";
    step(32);
    makeChildren();
    ASSERT_NE(child("particles_sick"), nullptr);
    // The child's name is the same for any smoke. The layout hash is what tells which power-down
    // it was made for.
    EXPECT_EQ(child("particles_sick")->getGDHash(), HashedName("gulper_over_smoke_powerdown1").value);
    EXPECT_EQ(trails().getLastSmokeType(), 0);
    EXPECT_TRUE(running(child("particles")));
    step(48);
    EXPECT_FALSE(running(child("particles"))) << "the normal emitter stops";
    step(64);
    makeChildren();
    EXPECT_TRUE(running(child("particles_energized")));
    EXPECT_TRUE(running(child("particles_sick")));

    // Standing: the running emitters stop one a frame, the Energizer's first.
    head(0, 0);
    step(80);
    EXPECT_FALSE(running(child("particles_energized")));
    EXPECT_TRUE(running(child("particles_sick")));
    step(96);
    EXPECT_FALSE(running(child("particles_sick")));
}

TEST_F(GulperTrailTest, ANewPowerDownTypeReplacesTheSmokeOnTheNextFrame) {
    spawn();
    head(1, 0);
    // Set before the first step, so the smoke is the one change made there and comes ahead of the
    // normal emitter.
    gulper().powerDownType = 0;
    step(0);
    makeChildren();
    Entity* first = child("particles_sick");
    ASSERT_NE(first, nullptr);
    viewOf(first)->stop(); // the smoke played out
    gulper().powerDownType = 1;
    // Type 1 no longer matches the smoke made for type 0. Removing the old one uses up this
    // update's change, so the new smoke has to wait for the step at 32.
    step(16);
    makeChildren();
    EXPECT_EQ(child("particles_sick"), nullptr) << "the old smoke is detached and destroyed";
    step(32);
    makeChildren();
    ASSERT_NE(child("particles_sick"), nullptr);
    EXPECT_EQ(child("particles_sick")->getGDHash(), HashedName("gulper_over_smoke_powerdown2").value);
    EXPECT_EQ(trails().getLastSmokeType(), 1);
}

TEST_F(GulperTrailTest, APowerDownTypeOutsideTheSmokeTableMakesNoEmitter) {
    spawn();
    head(1, 0);
    // Types 0 and 1 have a smoke layout in these tests, 7 has none. The lookup gives hash 0, no
    // child is asked for, and the last smoke type stays at -1.
    gulper().powerDownType = 7;
    step(0);
    step(16);
    makeChildren();
    EXPECT_EQ(child("particles_sick"), nullptr);
    EXPECT_EQ(trails().getLastSmokeType(), -1);
    EXPECT_EQ(powerDownSmokeEffect(7), 0u) << "and the table is not grown by the lookup";
}

// makeChildren() is left out on purpose, so the request made at 0 is still pending at 16 and 32.
// The later steps have to notice it there, because no child exists yet to be found.
TEST_F(GulperTrailTest, AnEmitterAskedForIsNotAskedForTwiceBeforeItIsMade) {
    spawn();
    head(1, 0);
    step(0);
    step(16);
    step(32);
    ASSERT_NE(character->getComponent<ChildTransformCpt>(), nullptr);
    EXPECT_EQ(character->getComponent<ChildTransformCpt>()->pending.size(), 1u);
}

TEST_F(GulperTrailTest, ATrailNameThatIsEmptyOrNamesNoDrawableLaysNoSegment) {
    trailGD.setName("");
    spawn();
    head(1, 0);
    step(0);
    EXPECT_TRUE(trail().segments.empty());
    // The heading is recorded even though no segment could be laid. That is why the second half of
    // the test has to change direction to make the trail try again.
    EXPECT_EQ(trail().angle, 0.0f);
    trailGD.setName("no_such_drawable");
    head(0, 1);
    step(16);
    EXPECT_TRUE(trail().segments.empty());
    RecordingGraphic graphic;
    // Drawing with an empty list of segments must also work, and touches no quad.
    trails().render(game->engine->getDisplay(), &graphic);
    EXPECT_TRUE(graphic.quads.empty());
}

TEST_F(GulperTrailTest, RemovingTheSmokeOfAChildAlreadyGoneDoesNothing) {
    spawn();
    head(1, 0);
    gulper().powerDownType = 0;
    step(0);
    makeChildren();
    Entity* smoke = child("particles_sick");
    ASSERT_NE(smoke, nullptr);
    game->world().m_childTransformSystem->removeChild(character, HashedName("particles_sick").value, true);
    // The second removal finds nothing and returns null instead of failing.
    EXPECT_EQ(game->world().m_childTransformSystem->removeChild(character, HashedName("particles_sick").value, true), nullptr);
    gulper().powerDownType = 1;
    // With the old smoke already gone there is nothing to take away first, so a single step asks
    // for the new one, where replacing a smoke that still hangs there takes two.
    step(16);
    makeChildren();
    ASSERT_NE(child("particles_sick"), nullptr);
    EXPECT_EQ(child("particles_sick")->getGDHash(), HashedName("gulper_over_smoke_powerdown2").value);
}

TEST_F(GulperTrailTest, ACopyNeverSharesTheSegmentViews) {
    spawn();
    head(1, 0);
    step(0);
    Entity* other = game->spawnActive("gulper", 0.0f, 0.0f);
    GulperTrailCpt* copy = other->getComponent<GulperTrailCpt>();
    // The segment list is copied entry by entry with its plain values, but the view pointer is
    // left null in the copy. Two components holding one view would both release it.
    copy->copyFrom(trail());
    ASSERT_EQ(copy->segments.size(), 1u);
    EXPECT_EQ(copy->segments[0].view, nullptr);
    EXPECT_EQ(copy->angle, 0.0f);
    // Destroying the copy would take the source's view with it if the two shared it. The source
    // still has its own afterwards.
    game->world().getEntityMgr().destroyEntity(other, false); // nothing of the source is released
    EXPECT_NE(trail().segments[0].view, nullptr);
}

TEST_F(GulperTrailTest, RenderDrawsEverySegmentAtItsPlaceTurnedInSpriteUnitsAndTheTrailColour) {
    spawn();
    character->getComponent<ViewLayerCpt>()->delta = 0.5f;
    gulper().playerIndex = 1;
    head(1, 0);
    moveTo(2.0f, 3.0f);
    step(0);
    head(0, 1);
    step(16);
    // Moves after the turn, so the two segments lie apart: the old one stays at (2, 3) and the one
    // being laid follows to (2, 4).
    moveTo(2.0f, 4.0f);
    step(32);

    RecordingGraphic graphic;
    trails().render(game->engine->getDisplay(), &graphic);
    ASSERT_EQ(graphic.quads.size(), 2u);
    // The layer's delta of 0.5 plus a small offset of the trail's own.
    const float z = 0.5f + 0.01f;
    const Vector2 places[2] = {{2.0f, 3.0f}, {2.0f, 4.0f}};
    const float angles[2] = {0.0f, 90.0f};
    for (size_t i = 0; i < 2; ++i) {
        // Read from right to left: the quad is scaled from sprite units with y flipped, turned
        // about its own origin, then moved into place. Another order would swing the segment
        // around the world's origin or shrink its position.
        const Matrix44 expected = Matrix44::makeTranslation(Vector3{places[i].x, places[i].y, z}) * Matrix44::makeRotationZ(angles[i]) *
                                  Matrix44::makeScaleXYZ(1.0f / 51.0f, -1.0f / 51.0f, 1.0f);
        const Matrix44 drawn = graphic.quads[i].matrix;
        // The dot's quad is drawn around the segment's place: compare where the origin lands
        // and how the axes are turned.
        for (int k : {3, 7, 11}) EXPECT_NEAR(drawn[k], expected[k], 1e-4f) << "segment " << i << " element " << k;
        // Elements 0, 1, 4 and 5 hold the turn and the scale, at most 1/51 or about 0.02, hence
        // the tighter tolerance than for the positions in 3, 7 and 11. An exact match is not
        // expected, as the cosine of 90 degrees is not quite zero in floats.
        for (int k : {0, 1, 4, 5}) EXPECT_NEAR(drawn[k], expected[k], 1e-5f) << "segment " << i << " element " << k;
        EXPECT_FLOAT_EQ(graphic.quads[i].r, 98.0f / 255.0f);
        EXPECT_FLOAT_EQ(graphic.quads[i].g, 1.0f);
        EXPECT_FLOAT_EQ(graphic.quads[i].b, 59.0f / 255.0f);
        EXPECT_FLOAT_EQ(graphic.quads[i].a, 1.0f);
    }
}

TEST_F(GulperTrailTest, ADeadCharacterDrawsNoTrail) {
    spawn();
    head(1, 0);
    step(0);
    // Added after the last update, so the segment is still in the list. It is the drawing that
    // looks at the component and leaves the trail out.
    character->addComponent<DeadCpt>(nullptr, true);
    RecordingGraphic graphic;
    trails().render(game->engine->getDisplay(), &graphic);
    EXPECT_TRUE(graphic.quads.empty());
}

TEST_F(GulperTrailTest, TheDefinitionReadsItsNamesWithTheirHashes) {
    // A name that was not set has hash 0. Each setter changes its own hash alone, so the particle
    // child's is still 0 after the two calls below.
    GulperTrailCptGD gd;
    EXPECT_EQ(gd.nameHash, 0u);
    gd.setName("trail");
    gd.setParticleSickChild("smoke");
    EXPECT_EQ(gd.nameHash, HashedName("trail").value);
    EXPECT_EQ(gd.particleSickChildHash, HashedName("smoke").value);
    EXPECT_EQ(gd.particleChildHash, 0u);
    const int32_t drawables = GulperTrailCptGD::kDrawableResources;
    gd.loadResources(&drawables);
    gd.unloadResources(&drawables);
    gd.unloadResources(&drawables); // a second release gives nothing back
}

} // namespace
