// Ground decals: the arrow under a moving character picks its picture from the direction the
// character is heading for, shows at a turn and for a second after it, stays while a turn waits,
// hides while the character stands or is dead; a death decal shows exactly while its character is
// dead; nothing shows while the match is over; a parent that is gone is skipped.

#include "support/GameTestWorld.h"

#include "engine/graphics/GameElement.h"
#include "engine/ecs/Entity.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// A view that keeps the states it is given.
class StateView : public GameElement {
public:
    // The whole history is kept, though getState() reads just the last entry. A decal whose
    // picture has not been chosen yet gives -1, which cannot be mistaken for picture 0, the arrow
    // to the right.
    void setState(int32_t state) override { states.push_back(state); }
    int32_t getState() override { return states.empty() ? -1 : states.back(); }
    std::vector<int32_t> states;
};

class GroundDecalTest : public testing::Test {
protected:
    // The local `character` here is the layout and hides the member of the same name, which stays
    // null until spawn() runs. The two decal layouts carry the same components and differ in their
    // definition, so whatever sets an arrow apart from a death mark comes from isDeathDecal.
    void SetUp() override {
        deathGD.isDeathDecal = true;
        game.world().activateAll();
        Entity* character = game.makeLayout("character");
        character->addComponent<TransformCpt>(nullptr, false);
        character->addComponent<DirectionCpt>(nullptr, false);
        character->addComponent<GulperCpt>(nullptr, false);
        for (auto [name, gd] : {std::pair{"arrow", &arrowGD}, std::pair{"death", &deathGD}}) {
            Entity* decal = game.makeLayout(name);
            decal->addComponent<TransformCpt>(nullptr, false);
            decal->addComponent<DrawableCpt>(nullptr, false);
            decal->addComponent<GroundDecalCpt>(gd, false);
        }
    }

    // The decal starts at the origin and the character at (3, 4), so a decal found at (3, 4) must
    // have been moved there by an update. The parent link is made by hand, without the child
    // system. The view is already started when the decal takes it, so a hidden decal in a test
    // means the update stopped it.
    void spawn(const char* decalLayout = "arrow") {
        character = game.spawnActive("character", 3.0f, 4.0f);
        decal = game.spawnActive(decalLayout, 0.0f, 0.0f);
        decal->addComponent<ParentTransformCpt>(nullptr, true)->parent = character;
        view = new StateView();
        view->start();
        decal->getComponent<DrawableCpt>()->adoptView(view);
    }
    // Current and requested directions.
    void move(Vector2 current, Vector2 requested = Vector2()) {
        // Both directions are overwritten. Leaving out the second argument therefore clears a
        // request made earlier, which is how a test says that no turn is waiting.
        DirectionCpt* direction = character->getComponent<DirectionCpt>();
        direction->motion = current;
        direction->wishedDirection = requested;
    }
    // Calls the system for this one decal instead of running a frame, so the test decides the
    // exact milliseconds and the match state.
    void step(int64_t dt = 16, bool matchOver = false) { game.world().m_groundDecalSystem->updateDecal(decal, dt, matchOver); }
    bool shown() const { return !view->isStopped(); }

    // The layouts hold pointers to these definitions. They are declared before the world because
    // members are destroyed in reverse order, so they outlive it.
    GroundDecalCptGD arrowGD;
    GroundDecalCptGD deathGD;
    GameTestWorld game;
    Entity* character = nullptr;
    Entity* decal = nullptr;
    StateView* view = nullptr;
};

TEST_F(GroundDecalTest, ATurnShowsTheNewArrowAtOnceAndHidesItASecondLater) {
    spawn();
    move({1, 0});
    step();
    // Still moving right (picture 0) but asking for up: the picture becomes 1 before the character
    // has turned.
    move({1, 0}, {0, 1});
    step();
    EXPECT_TRUE(shown());
    EXPECT_EQ(view->getState(), 1);
    EXPECT_EQ(decal->getComponent<TransformCpt>()->position, Vector2(3.0f, 4.0f));
    move({0, 1}, {0, 0}); // the turn is taken: heading up
    step(500);
    step(500);
    EXPECT_TRUE(shown()) << "1000 ms after the turn";
    // The limit is inclusive: 500 + 500 = 1000 ms still shows the arrow, and 1001 ms hides it.
    step(1);
    EXPECT_FALSE(shown());
}

TEST_F(GroundDecalTest, AWaitingTurnKeepsTheArrowShown) {
    spawn();
    move({1, 0}, {0, 1});
    step();
    // Ten steps make 5000 ms, five times the second an arrow normally lasts. The request for up
    // still differs from the motion to the right, so the time does not run out.
    for (int i = 0; i < 10; ++i) step(500);
    EXPECT_TRUE(shown());
    EXPECT_EQ(view->getState(), 1);
    move({1, 0}, {1, 0}); // asking for the way it goes: a turn back to the right, then nothing waits
    // The step that changes the picture does not count towards the second. If its 500 ms did, the
    // next step would reach 1500 ms and the arrow would already be hidden there.
    step(500);
    EXPECT_TRUE(shown());
    EXPECT_EQ(view->getState(), 0);
    step(1000);
    EXPECT_TRUE(shown());
    step(1);
    EXPECT_FALSE(shown());
}

struct DecalCase {
    const char* name;
    const char* layout;
    Vector2 current, requested;
    // Copied to GulperCpt::powerDownType before the update. Value 0 turns the left arrow from
    // picture 2 into 6, while value 1 leaves it at 2.
    int32_t powerDown;
    bool dead, matchOver;
    bool shown;
    int32_t state; // -1: not checked
};

class GroundDecalCases : public GroundDecalTest, public testing::WithParamInterface<DecalCase> {};

TEST_P(GroundDecalCases, ShowTheRightPicture) {
    const DecalCase& c = GetParam();
    spawn(c.layout);
    character->getComponent<GulperCpt>()->powerDownType = c.powerDown;
    // The component has to be there before the single step below, since that update decides
    // whether the decal shows.
    if (c.dead) character->addComponent<DeadCpt>(nullptr, true);
    move(c.current, c.requested);
    step(16, c.matchOver);
    EXPECT_EQ(shown(), c.shown);
    if (c.state >= 0) {
        EXPECT_EQ(view->getState(), c.state);
    }
}

// Pictures run 0 to 3 for right, up, left and down. A request beats the motion when choosing the
// picture, but cannot show an arrow for a character that stands. The end of the match hides the
// death mark even though its character is dead.
INSTANTIATE_TEST_SUITE_P(
    Decals, GroundDecalCases,
    testing::Values(DecalCase{"Right", "arrow", {1, 0}, {}, -1, false, false, true, 0},
                    DecalCase{"Up", "arrow", {0, 1}, {}, -1, false, false, true, 1},
                    DecalCase{"Left", "arrow", {-1, 0}, {}, -1, false, false, true, 2},
                    DecalCase{"Down", "arrow", {0, -1}, {}, -1, false, false, true, 3},
                    DecalCase{"RequestedWins", "arrow", {1, 0}, {0, -1}, -1, false, false, true, 3},
                    DecalCase{"InvertedControlsLeft", "arrow", {-1, 0}, {}, 0, false, false, true, 6},
                    DecalCase{"OtherPowerDownLeft", "arrow", {-1, 0}, {}, 1, false, false, true, 2},
                    DecalCase{"Standing", "arrow", {}, {}, -1, false, false, false, -1},
                    DecalCase{"StandingWithARequest", "arrow", {}, {1, 0}, -1, false, false, false, -1},
                    DecalCase{"DeadArrow", "arrow", {1, 0}, {}, -1, true, false, false, -1},
                    DecalCase{"MatchOverArrow", "arrow", {1, 0}, {}, -1, false, true, false, -1},
                    DecalCase{"DeathMarkWhileDead", "death", {}, {}, -1, true, false, true, -1},
                    DecalCase{"DeathMarkWhileAlive", "death", {1, 0}, {}, -1, false, false, false, -1},
                    DecalCase{"DeathMarkMatchOver", "death", {}, {}, -1, true, true, false, -1}),
    [](const testing::TestParamInfo<DecalCase>& info) { return std::string(info.param.name); });

TEST_F(GroundDecalTest, ADeathDecalFollowsTheDeadCpt) {
    spawn("death");
    character->addComponent<DeadCpt>(nullptr, true);
    step();
    EXPECT_TRUE(shown());
    // The same decal is used before and after, so the mark has to be decided afresh at each update
    // and not just once at death.
    character->removeComponent<DeadCpt>(true);
    step();
    EXPECT_FALSE(shown());
}

TEST_F(GroundDecalTest, AParentThatIsGoneIsSkipped) {
    spawn();
    move({1, 0});
    step();
    // A place the parent was never at. Had the update still copied the parent's (3, 4), the decal
    // would jump back and the check below would fail.
    decal->getComponent<TransformCpt>()->position = Vector2(7.0f, 7.0f);
    game.world().getEntityMgr().destroyEntity(character, false);
    step();
    EXPECT_EQ(decal->getComponent<TransformCpt>()->position, Vector2(7.0f, 7.0f));
    // Skipping leaves the visibility alone as well: the arrow was showing before the parent went,
    // and it is neither hidden nor moved.
    EXPECT_TRUE(shown());
}

TEST_F(GroundDecalTest, TheWorldFrameRunsTheDecalsAndMatchOverStopsThem) {
    spawn();
    move({1, 0});
    // Runs the whole world frame instead of step(), so it also covers that the system is called
    // there and is given the engine's game-over flag.
    game.frame();
    EXPECT_TRUE(shown());
    game.engine->setGameOver(true);
    game.frame();
    EXPECT_FALSE(shown());
}

} // namespace
