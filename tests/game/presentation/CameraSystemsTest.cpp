// The in-game camera: the level camera's screen shake fading by the second, the winner close-up
// easing out over the game clock, the camera-zone components' values, keys and debug panels, and
// the level camera deleted once at level end.

#include "support/GameTestWorld.h"

#include "engine/graphics/Graphic.h"
#include "engine/reflection/JReflect.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/powers/PowerServices.h"
#include "game/world/Camera.h"
#include "game/world/GameParams.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestLevel;

namespace {

constexpr float kPi = 3.14159265358979f;

// Every test starts after a level start with one modifier already pointed at the level camera. The
// systems are reached through raw pointers owned by the game world, and tests call their updates
// by hand, so time passes only as far as each test says.
class CameraSystemsTest : public testing::Test {
protected:
    void SetUp() override {
        // The speed is per second: an update of 100 ms takes 0.06 off the shake.
        gd.screenShakeDecreaseSpeed = 0.6f;
        // The layout is filled and activated before the level starts, because the level start is
        // what gives the modifier its camera.
        Entity* layout = game.makeLayout("CameraModifier");
        layout->addComponent<TransformCpt>(nullptr, false);
        layout->addComponent<CameraModifierCpt>(&gd, false);
        game.world().activateAll();
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
        game.engine->startLevel();
        modifiers = game.world().m_cameraModifierSystem;
        ingame = game.world().m_ingameCameraSystem;
        scene = game.world().m_display3DSystem;
        // Checked before the list is indexed, and it also guarantees that a single modifier writes
        // the scene target in the tests below.
        ASSERT_EQ(modifiers->getFilter()->getEntities().size(), 1u);
        modifier = modifiers->getFilter()->getEntities()[0]->getComponent<CameraModifierCpt>();
        // Known starting values for the close-up, which glides from whatever the scene holds when
        // it begins.
        scene->capturedDistance = 20.0f;
        scene->capturedAngle = 40.0f;
    }
    void TearDown() override {
        // Some tests may leave the engine without a level, so the unload runs only while one is
        // set.
        if (level.getWidth() > 0 && game.engine->getLevel()) game.engine->unloadLevel();
    }

    // The next angle the modifier's shake takes, from a copy of the game's random state.
    float nextAngle() const {
        // Working on a copy leaves the game's sequence where it was, so the following update draws
        // this very value.
        uint32_t state = *game.engine->getRandomState();
        // The product is formed in 64 bits because it can pass 32 bits before the remainder brings
        // it back below 2147483647.
        state = static_cast<uint32_t>((uint64_t(state) * 48271u) % 2147483647u);
        // Dividing by 2^31 keeps the fraction below one, so the angle runs from 0 up to a full
        // turn. A new state of 48271, for example, gives about 0.00014 radians.
        return static_cast<float>(double(state) / 2147483648.0 * 2.0 * kPi);
    }

    // Declared ahead of the game so that it is destroyed after it: the layout's component is given
    // this object's address.
    CameraModifierCptGD gd;
    GameTestWorld game;
    TestLevel level{28, 31};
    CameraModifierSystem* modifiers = nullptr;
    IngameCameraSystem* ingame = nullptr;
    Display3DSystem* scene = nullptr;
    CameraModifierCpt* modifier = nullptr;
};

TEST_F(CameraSystemsTest, TheLevelStartPointsTheModifierAtTheLevelCamera) {
    EXPECT_EQ(modifier->camera, game.engine->getLevelCamera());
    // While the level is loaded, both accessors lead to the same camera object.
    EXPECT_EQ(modifier->camera, &game.engine->getCamera());
    EXPECT_EQ(modifier->wantedScale, 51.0f);
}

TEST_F(CameraSystemsTest, AFrameShakesTheTargetByTheSquareAlongTheSeededAngleThenDecays) {
    modifier->shake = 0.5f;
    // Has to be worked out before the update, which draws the value and moves the random state on.
    const float angle = nextAngle();
    modifiers->update(100);
    // The fade is 0.6 * 0.1 s = 0.06, taken from 0.5. The displacement below is still 0.5 * 0.5 =
    // 0.25, so the target is moved with the shake as it stood before fading.
    EXPECT_NEAR(modifier->shake, 0.44f, 1e-6f);
    const Vector2 rest = modifier->camera->getPosition();
    const float dx = scene->targetX - rest.x, dy = scene->targetY - rest.y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.25f, 1e-5f);
    // Sine goes with x and cosine with y, so the angle is measured from the y axis. Swapping them
    // would keep the length right and still fail here.
    EXPECT_NEAR(dx, 0.25f * std::sin(angle), 1e-5f);
    EXPECT_NEAR(dy, 0.25f * std::cos(angle), 1e-5f);
}

TEST_F(CameraSystemsTest, WithoutShakeTheTargetIsTheCameraAndNoRandomValueIsDrawn) {
    const uint32_t state = *game.engine->getRandomState();
    game.engine->getCamera().setPosition({3.0f, 7.5f});
    modifiers->update(16);
    EXPECT_EQ(scene->targetX, 3.0f);
    EXPECT_EQ(scene->targetY, 7.5f);
    // The random state belongs to the whole game. A draw on a calm frame would shift the sequence
    // for everything else that uses it.
    EXPECT_EQ(*game.engine->getRandomState(), state);
}

// The name becomes the suffix of the generated test, so it may hold only letters, digits and
// underscores.
struct ShakeCase {
    const char* name;
    float shake, add, expected;
};

class ShakeAddTest : public testing::TestWithParam<ShakeCase> {};

TEST_P(ShakeAddTest, StaysBetweenNothingAndFull) {
    // Neither an entity nor a definition is supplied, as adding shake needs only the shake field.
    CameraModifierCpt component(nullptr, nullptr);
    component.shake = GetParam().shake;
    component.addShake(GetParam().add);
    EXPECT_FLOAT_EQ(component.shake, GetParam().expected);
}

// The sums before limiting are 1.3, -1.5 and 0.75, which covers both limits and the range between.
// Not-a-number gets its own case because any sum with it is again not a number, so once stored it
// would spoil the later ones.
INSTANTIATE_TEST_SUITE_P(Cases, ShakeAddTest,
                         testing::Values(ShakeCase{"AddedPastFull", 0.5f, 0.8f, 1.0f}, ShakeCase{"TakenBelowNothing", 0.5f, -2.0f, 0.0f},
                                         ShakeCase{"AddedWithin", 0.25f, 0.5f, 0.75f},
                                         ShakeCase{"NotANumberChangesNothing", 0.5f, std::nanf(""), 0.5f}),
                         [](const testing::TestParamInfo<ShakeCase>& info) { return std::string(info.param.name); });

// The close-up and the shake both write the scene target, so the modifier's update stands aside
// entirely while a glide runs. The shake is held at its value and not lost.
TEST_F(CameraSystemsTest, TheShakeFadesOnlyWhileNoCloseUpGlides) {
    modifier->shake = 0.5f;
    ingame->focusOn(10.0f, 4.0f);
    const uint32_t state = *game.engine->getRandomState();
    // A marker value: any write by the modifier during the glide would replace it.
    scene->targetX = 1.0f;
    modifiers->update(100);
    EXPECT_EQ(modifier->shake, 0.5f);
    EXPECT_EQ(scene->targetX, 1.0f);
    EXPECT_EQ(*game.engine->getRandomState(), state);
}

TEST(CameraShakeSeedTest, SeededGamesShakeAlike) {
    // Each call builds a whole world of its own from the seed and returns the target's x over five
    // shaken frames, so nothing carries over between runs.
    const auto run = [](uint32_t seed) {
        GameTestWorld other(seed);
        CameraModifierCptGD definition;
        Entity* layout = other.makeLayout("CameraModifier");
        layout->addComponent<TransformCpt>(nullptr, false);
        layout->addComponent<CameraModifierCpt>(&definition, false);
        other.world().activateAll();
        TestLevel small{10, 10};
        other.engine->setLevel(&small);
        other.engine->loadLevel(0, nullptr, 1.0f);
        other.engine->startLevel();
        // Full shake gives the largest displacement, which makes differing angles show clearly in
        // the targets.
        other.world().m_cameraModifierSystem->addShakeToAll(1.0f);
        std::vector<float> targets;
        for (int frame = 0; frame < 5; ++frame) {
            other.world().m_cameraModifierSystem->update(100);
            targets.push_back(other.world().m_display3DSystem->targetX);
        }
        // The engine was given the address of the local level, which is destroyed before the game
        // world, so it is unloaded while both still exist.
        other.engine->unloadLevel();
        return targets;
    };
    EXPECT_EQ(run(77), run(77));
    EXPECT_NE(run(77), run(78));
}

TEST_F(CameraSystemsTest, TheCloseUpEasesOutToTheWinnerAndEndsExactly) {
    const int64_t start = game.engine->getGameTime();
    // The middle of the 28 by 31 level.
    scene->targetX = 14.0f;
    scene->targetY = 15.5f;
    ingame->focusOn(10.0f, 4.0f);
    EXPECT_TRUE(ingame->isTransitioning());
    // The order is target x, target y, distance, angle. The y to reach is 6 because focusing on 4
    // adds 2.
    const float from[4] = {14.0f, 15.5f, 20.0f, 40.0f}, to[4] = {10.0f, 6.0f, 5.0f, 15.0f};
    ingame->update(start + 500);
    const float halfway[4] = {scene->targetX, scene->targetY, scene->capturedDistance, scene->capturedAngle};
    // Halfway through the time, 1 - 0.5^4 = 0.9375 of the way is done, an ease-out of the fourth
    // power. For x that is 14 - 4 * 0.9375 = 10.25. Measuring each value as a fraction lets one
    // number check all four.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((halfway[i] - from[i]) / (to[i] - from[i]), 0.9375f, 1e-5f) << i;
    ingame->update(start + 1000);
    // At exactly 1000 ms the glide still counts as running. It ends in the first update past its
    // length, here at 1016 ms.
    EXPECT_TRUE(ingame->isTransitioning());
    ingame->update(start + 1016);
    EXPECT_FALSE(ingame->isTransitioning());
    // Compared without tolerance: the last update must leave the targets themselves and no
    // rounding left over from the easing.
    EXPECT_EQ(scene->targetX, 10.0f);
    EXPECT_EQ(scene->targetY, 6.0f);
    EXPECT_EQ(scene->capturedDistance, 5.0f);
    EXPECT_EQ(scene->capturedAngle, 15.0f);
}

TEST_F(CameraSystemsTest, ACloseUpStartedDuringAnotherRestartsFromTheValuesReached) {
    const int64_t start = game.engine->getGameTime();
    scene->targetX = 0.0f;
    ingame->startTransition(1000, 8.0f, 0.0f, 20.0f, 40.0f);
    // A transition takes its start time from the game clock and not from the last update's
    // argument, so the clock is moved along before the second one starts.
    game.engine->setGameTime(start + 500);
    ingame->update(start + 500);
    const float reached = scene->targetX;
    // From 0 towards 8, 0.9375 of the way is 7.5.
    EXPECT_NEAR(reached, 7.5f, 1e-5f);
    ingame->startTransition(1000, 0.0f, 0.0f, 20.0f, 40.0f);
    EXPECT_EQ(ingame->getStartTime(), start + 500);
    ingame->update(start + 500);
    // No time has passed in the new glide, so the target must stay where the first one left it.
    // Restarting from the old origin would show as a jump.
    EXPECT_NEAR(scene->targetX, reached, 1e-5f);
    ingame->update(start + 1000);
    // Half of the second glide leaves 1/16 of the path: 7.5 * 0.0625 = 0.46875.
    EXPECT_NEAR(scene->targetX, reached * 0.0625f, 1e-4f);
}

// The fixture is already a test class, so the parameter comes in through the interface alone.
// Deriving from TestWithParam as well would bring in a second test base.
class CloseUpLengthTest : public CameraSystemsTest, public testing::WithParamInterface<int32_t> {};

TEST_P(CloseUpLengthTest, ACloseUpWithoutLengthEndsAtItsTargetsInItsFirstUpdate) {
    BrovaGlobalParams& params = getBrovaGlobalParams();
    // The parameters are global and shared with other tests. They are put back straight after the
    // focus call, which works because the length is read when the glide starts and not in its
    // updates.
    const BrovaGlobalParams saved = params;
    params.zoomCamDuration = GetParam();
    ingame->focusOn(10.0f, 4.0f);
    params = saved;
    // No time has elapsed, so a zero length would make the progress 0 / 0. The glide must go
    // directly to its end values.
    ingame->update(game.engine->getGameTime());
    EXPECT_FALSE(ingame->isTransitioning());
    EXPECT_EQ(scene->targetX, 10.0f);
    EXPECT_EQ(scene->targetY, 6.0f);
    EXPECT_EQ(scene->capturedDistance, 5.0f);
    EXPECT_EQ(scene->capturedAngle, 15.0f);
}

// The suffixes are spelled out because a minus sign is not allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Lengths, CloseUpLengthTest, testing::Values(0, -250),
                         [](const testing::TestParamInfo<int32_t>& info) { return info.param == 0 ? std::string("Zero") : std::string("Negative"); });

TEST_F(CameraSystemsTest, TheGameRulesShakeAndFocusTheCameraThroughTheirServices) {
    // The call goes through the service the rules use, and the effect is read from the modifier,
    // so this checks the wiring between them.
    PowerServices::get().addCameraShake(0.3f);
    EXPECT_FLOAT_EQ(modifier->shake, 0.3f);
    GameModeServices::get().focusCameraOn(10.0f, 4.0f);
    EXPECT_TRUE(ingame->isTransitioning());
    // The next level start stops the glide.
    game.engine->startLevel();
    // A glide that survived into the next level would keep steering its camera towards the
    // previous winner.
    EXPECT_FALSE(ingame->isTransitioning());
}

TEST_F(CameraSystemsTest, AModifierWithoutACameraIsLeftOut) {
    modifier->camera = nullptr;
    modifier->shake = 0.5f;
    scene->targetX = 2.0f;
    modifiers->update(100);
    // The whole step is skipped, fading included: the target keeps its marker value and the shake
    // stays at 0.5.
    EXPECT_EQ(scene->targetX, 2.0f);
    EXPECT_EQ(modifier->shake, 0.5f);
}

TEST_F(CameraSystemsTest, TwoModifiersDeleteTheLevelCameraOnce) {
    Entity* second = game.spawnActive("CameraModifier", 1.0f, 1.0f);
    ASSERT_NE(second, nullptr);
    CameraModifierCpt* other = second->getComponent<CameraModifierCpt>();
    // Clears the camera, so that the second modifier gets it from the level start below like the
    // first one does.
    other->reset();
    modifiers->onLevelStart();
    // Two modifiers sharing one camera is the condition under test. Without it a double delete
    // could not happen.
    ASSERT_EQ(other->camera, modifier->camera);
    ASSERT_NE(game.engine->getLevelCamera(), nullptr);
    modifiers->onLevelEnd(); // a second delete would show under AddressSanitizer
    EXPECT_EQ(modifier->camera, nullptr);
    // The modifier that does not do the deleting must drop its pointer too, or it would be left
    // pointing at freed memory.
    EXPECT_EQ(other->camera, nullptr);
    EXPECT_EQ(game.engine->getLevelCamera(), nullptr);
    EXPECT_NE(&game.engine->getCamera(), nullptr);
    game.engine->getCamera().setPosition({1.0f, 1.0f}); // the engine's own camera, alive
}

TEST_F(CameraSystemsTest, AModifierOnAnotherCameraNeverDeletesIt) {
    // This camera lives on the stack, so deleting it would be an error in itself. The level end
    // may only delete the camera the engine holds as its level camera, and merely forgets others.
    Game::Camera own(4.0f, 4.0f);
    modifier->camera = &own;
    modifiers->onLevelEnd();
    EXPECT_EQ(modifier->camera, nullptr);
    EXPECT_EQ(own.getPosition(), Vector2(4.0f, 4.0f));
    EXPECT_NE(game.engine->getLevelCamera(), nullptr) << "left for the level's unload";
}

// --- The components' values, keys and panels ---

TEST(CameraZoneComponentsTest, ResetGivesTheDefaultZonesAndKeepsTheShake) {
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Entity* e = world.createEntity(false);
    CameraModifierCpt* modifier = e->addComponent<CameraModifierCpt>(nullptr, false);
    Game::Camera camera;
    modifier->camera = &camera;
    modifier->shake = 0.4f;
    modifier->reset();
    // Reset drops the camera but leaves the shake alone, which is why both were set to something
    // other than their defaults first.
    EXPECT_EQ(modifier->camera, nullptr);
    EXPECT_EQ(modifier->shake, 0.4f);
    EXPECT_EQ(modifier->inBox, AARectangle(-100.0f, -100.0f, 100.0f, 100.0f));
    EXPECT_EQ(modifier->outBox, AARectangle(-200.0f, -200.0f, 200.0f, 200.0f));
    EXPECT_EQ(modifier->wantedScale, 51.0f);
    EXPECT_EQ(modifier->positionTransitionDuration, 1000);
    EXPECT_EQ(modifier->scaleTransitionDuration, 1000);
    CameraScaleModifierCpt* scale = e->addComponent<CameraScaleModifierCpt>(nullptr, false);
    scale->reset();
    EXPECT_EQ(scale->inBox, AARectangle(-100.0f, -100.0f, 100.0f, 100.0f));
    EXPECT_EQ(scale->outBox, AARectangle(-200.0f, -200.0f, 200.0f, 200.0f));
    EXPECT_EQ(scale->wantedScale, 51.0f);
    EXPECT_EQ(scale->transitionDuration, 1000);
    // A copy takes every field, the shake included.
    CameraModifierCpt* copy = world.createEntity(false)->addComponent<CameraModifierCpt>(nullptr, false);
    // Moved off the default of 51, so that a copy which merely kept its defaults would not pass.
    modifier->wantedScale = 30.0f;
    copy->copyFrom(*modifier);
    EXPECT_EQ(copy->shake, 0.4f);
    EXPECT_EQ(copy->wantedScale, 30.0f);
}

// The same reflect call serves a writer here and a reader elsewhere, so one description of the
// fields governs both saving and loading.
std::string writeJson(ComponentBase& component) {
    JWriter writer;
    component.reflect(writer);
    std::string text;
    JReflect::writeDocumentToString(writer, text, false);
    return text;
}

TEST(CameraZoneComponentsTest, ZonesTravelUnderTheirKeysWithTheMinimumCornerFirst) {
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Entity* e = world.createEntity(false);
    CameraModifierCpt* modifier = e->addComponent<CameraModifierCpt>(nullptr, false);
    modifier->reset();
    modifier->inBox = AARectangle(-10.0f, -20.0f, 30.0f, 40.0f);
    modifier->wantedScale = 25.5f;
    modifier->scaleTransitionDuration = 300;
    modifier->positionTransitionDuration = 700;
    const std::string text = writeJson(*modifier);
    // The whole text is compared, which pins the key names, their order and the number format. The
    // camera and the shake are not part of it, so they do not travel with the saved component.
    EXPECT_EQ(text, R"({"INBB_topLeft":[-10.0,-20.0],"INBB_bottomRight":[30.0,40.0],"OUTBB_topLeft":[-200.0,-200.0],)"
                    R"("OUTBB_bottomRight":[200.0,200.0],"wantedScale":25.5,"scaleTransitionDuration":300,)"
                    R"("positionTransitionDuration":700})");
    // A fresh component that is not reset, so the values checked below have to come out of the
    // text.
    CameraModifierCpt* back = world.createEntity(false)->addComponent<CameraModifierCpt>(nullptr, false);
    JReader reader(text.c_str(), text.size());
    ASSERT_TRUE(reader.parsed());
    back->reflect(reader);
    EXPECT_EQ(back->inBox, modifier->inBox);
    EXPECT_EQ(back->outBox, modifier->outBox);
    EXPECT_EQ(back->wantedScale, 25.5f);
    EXPECT_EQ(back->scaleTransitionDuration, 300);
    EXPECT_EQ(back->positionTransitionDuration, 700);

    CameraScaleModifierCpt* scale = e->addComponent<CameraScaleModifierCpt>(nullptr, false);
    // The corners are sorted on each axis: 5 and -5 become -5 to 5, and 6 and -6 become -6 to 6.
    // Keys may also be absent, as those of the outer box are here.
    const std::string swapped = R"({"INBB_topLeft":[5,6],"INBB_bottomRight":[-5,-6],"transitionDuration":250})";
    JReader scaleReader(swapped.c_str(), swapped.size());
    scale->reflect(scaleReader);
    EXPECT_EQ(scale->inBox, AARectangle(-5.0f, -6.0f, 5.0f, 6.0f)) << "corners the wrong way round span the same box";
    EXPECT_EQ(scale->transitionDuration, 250);
}

// Answers each field with the value the test sets for its label, and keeps what was shown.
class ScriptedSink : public PanelFieldSink {
public:
    // The value shown is recorded before any edit is applied. Returning true tells the panel that
    // the field was changed, as a user's drag would.
    bool dragFloat(const char* label, float* value, float, float min, float max, const char*) override {
        shown[label] = *value;
        ranges[label] = {min, max};
        // Asked by count, since indexing the map would insert a zero for an unknown label and turn
        // it into an edit the next time.
        if (!edits.count(label)) return false;
        *value = edits[label];
        return true;
    }
    bool dragInt(const char* label, int32_t* value, const char*) override {
        shown[label] = float(*value);
        if (!edits.count(label)) return false;
        *value = int32_t(edits[label]);
        return true;
    }
    void text(const char* line) override { texts.push_back(line); }

    // Labels are the keys, so two fields with the same label would overwrite each other here.
    std::map<std::string, float> edits, shown;
    std::map<std::string, std::pair<float, float>> ranges;
    std::vector<std::string> texts;
};

TEST(CameraZoneComponentsTest, ThePanelRebuildsCentredBoxesAndShowsTheScaleAgainstTheDefault) {
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Entity* e = world.createEntity(false);
    CameraModifierCpt* modifier = e->addComponent<CameraModifierCpt>(nullptr, false);
    modifier->reset();
    // Deliberately not centred on the origin, so a rebuild without an edit would be noticed. Its
    // size is 120 by 80.
    modifier->inBox = AARectangle(0.0f, 0.0f, 120.0f, 80.0f);
    modifier->wantedScale = 102.0f;
    ScriptedSink idle;
    EXPECT_EQ(modifier->drawDebug(idle), 0);
    EXPECT_EQ(idle.shown["Bounding box IN width"], 120.0f);
    EXPECT_EQ(idle.shown["Bounding box IN height"], 80.0f);
    // The panel shows a factor of the default scale and not the stored value: 102 / 51 = 2.
    EXPECT_EQ(idle.shown["Wanted scale"], 2.0f);
    EXPECT_EQ(idle.ranges["Wanted scale"].second, 2.0f);
    EXPECT_EQ(idle.ranges["Bounding box OUT width"].first, 66.0f);
    EXPECT_EQ(idle.texts, std::vector<std::string>{"Zoom factor of default camera scale (51.0)"});
    EXPECT_EQ(modifier->inBox, AARectangle(0.0f, 0.0f, 120.0f, 80.0f)) << "nothing changed, nothing rebuilt";

    ScriptedSink edit;
    edit.edits = {{"Bounding box IN width", 300.0f}, {"Wanted scale", 0.5f}, {"Position transition duration", 400.0f}};
    // Three fields are edited and the result is still 1, so it tells whether something changed and
    // does not count the edits.
    EXPECT_EQ(modifier->drawDebug(edit), 1);
    // The new width of 300 becomes -150 to 150. The height was not edited, so it stays 80, but the
    // box is rebuilt around the origin and runs from -40 to 40.
    EXPECT_EQ(modifier->inBox, AARectangle(-150.0f, -40.0f, 150.0f, 40.0f));
    // The edited factor is turned back into a scale: 0.5 * 51 = 25.5.
    EXPECT_EQ(modifier->wantedScale, 25.5f);
    EXPECT_EQ(modifier->positionTransitionDuration, 400);

    CameraScaleModifierCpt* scale = e->addComponent<CameraScaleModifierCpt>(nullptr, false);
    scale->reset();
    ScriptedSink scaleEdit;
    scaleEdit.edits = {{"Bounding box OUT height", 100.0f}, {"transition duration", 90.0f}};
    EXPECT_EQ(scale->drawDebug(scaleEdit), 1);
    // The two components share the label but not the limit: the factor may go up to 8 here,
    // against 2 for the other one.
    EXPECT_EQ(scaleEdit.ranges["Wanted scale"].second, 8.0f);
    // Only the height was edited, so the width of 400 is kept.
    EXPECT_EQ(scale->outBox, AARectangle(-200.0f, -50.0f, 200.0f, 50.0f));
    EXPECT_EQ(scale->transitionDuration, 90);
}

// Keeps each filled band with the green it was drawn in.
class BandGraphic : public Graphic {
public:
    struct Band {
        float x, y, w, h, green;
    };
    // The colour is state of the graphic and not an argument, so it has to be read at the moment
    // of the call. Afterwards it may already have been changed.
    void drawRect(float x, float y, float w, float h, float) override { bands.push_back({x, y, w, h, getGreen()}); }
    std::vector<Band> bands;
};

TEST(CameraZoneComponentsTest, TheEditorSeesBothBoxesOutlinedInTheirOwnColours) {
    CameraZoneState zone;
    zone.resetZone();
    BandGraphic graphic;
    // Taken before drawing, to compare with the colour left behind at the end.
    const float green = graphic.getGreen();
    CameraZonePanel::drawZones(&graphic, zone, 2.0f);
    // Four bands for each outline. The inner box is drawn first, so its bands are 0 to 3 and the
    // outer box has 4 to 7.
    ASSERT_EQ(graphic.bands.size(), 8u);
    // The top bands of each box span its width, from its left edge.
    EXPECT_EQ(graphic.bands[0].x, -100.0f);
    EXPECT_EQ(graphic.bands[0].w, 200.0f);
    EXPECT_EQ(graphic.bands[4].x, -200.0f);
    EXPECT_EQ(graphic.bands[4].w, 400.0f);
    // Green alone is enough to tell the two outlines apart, which is why the bands keep no other
    // part of the colour.
    EXPECT_NE(graphic.bands[0].green, graphic.bands[4].green);
    EXPECT_EQ(graphic.getGreen(), green) << "the colour is put back";
    // Without a graphic there is nothing to draw on, and the call must simply return. The check is
    // that the test gets past this line.
    CameraZonePanel::drawZones(nullptr, zone, 2.0f);
}

} // namespace
