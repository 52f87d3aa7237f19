// Player markers: a marker over a local player's character gets its view and controller icon the
// first time, shows before the match starts and once its character has stood still for more than
// a second (not while dead or in the start animation), follows the character also while hidden,
// and survives a missing drawable component or a destroyed parent.

#include "support/GameTestWorld.h"
#include "tests/engine/sprites/SpriteTestFiles.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/sprites/AssemblyView.h"
#include "engine/sprites/DrawableRepository.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/presentation/ControllerIcon.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// Player devices answered from a table of the test.
class TableDevices : public PlayerServices {
public:
    // Players count from 1 and the table from 0, so player 4 reads entry 3. A number outside 1 to
    // 4, such as -1 for a character without a player, gets kNoDevice and does not touch the table.
    int32_t getPlayerDevice(int32_t player) override {
        return player >= 1 && player <= 4 ? devices[static_cast<size_t>(player - 1)] : kNoDevice;
    }
    int32_t devices[4] = {0, 0, 0, 0};
};

class PlayerMarkerTest : public SpriteTest::ResourceRoot {
protected:
    // The sprite file must be written before the repository reads it, and the device table is
    // installed before the world is made.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // The set has one plain part and then two parts both named "icon", at positions 0, 1 and
        // 2. The second "icon" is there for the test of how a repeated part shares one icon.
        write("gfx/sprites.xml", R"(<DrawableRep><drawables>
            <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
            <ELEMENT name="ImHere_set" __type__="Kesto::ImagesAssembly">
                <elements>
                    <ELEMENT ref="dot" name="spot"/>
                    <ELEMENT ref="dot" name="icon"/>
                    <ELEMENT ref="dot" name="icon"/>
                </elements>
            </ELEMENT>
        </drawables></DrawableRep>)");
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        // Installs a plain pointer to a fixture member in global state, so TearDown has to take it
        // out again.
        PlayerServices::install(&devices);
        game = std::make_unique<GameTestWorld>();
        game->world().activateAll();
        Entity* player = game->makeLayout("player");
        player->addComponent<TransformCpt>(nullptr, false);
        player->addComponent<DirectionCpt>(nullptr, false);
        player->addComponent<GulperCpt>(nullptr, false);
        player->addComponent<LocalPlayerControllerCpt>(nullptr, false);
        // The bot has neither a GulperCpt nor a local controller, so a marker over it must stay
        // without a view.
        Entity* bot = game->makeLayout("bot");
        bot->addComponent<TransformCpt>(nullptr, false);
        bot->addComponent<DirectionCpt>(nullptr, false);
        Entity* marker = game->makeLayout("marker");
        marker->addComponent<TransformCpt>(nullptr, false);
        marker->addComponent<ImHereCpt>(nullptr, false);
        marker->addComponent<DrawableCpt>(nullptr, false);
        // Same as the marker layout but without DrawableCpt, so there is no place to put a view.
        Entity* bare = game->makeLayout("bare_marker");
        bare->addComponent<TransformCpt>(nullptr, false);
        bare->addComponent<ImHereCpt>(nullptr, false);
    }
    // The world goes first, while the repository its views were built from and the device table
    // still exist. Clearing the services then keeps the global pointer from outliving the fixture.
    void TearDown() override {
        game.reset();
        PlayerServices::install(nullptr);
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    // A marker of the layout over a new character of the other layout.
    Entity* spawnPair(const char* characterLayout, const char* markerLayout = "marker") {
        // Remembered in the fixture because setMoving and the tests act on the character while
        // they hold only the marker.
        character = game->spawnActive(characterLayout, 3.0f, 4.0f);
        Entity* marker = game->spawnActive(markerLayout, 0.0f, 0.0f);
        // This link is how the marker finds its character; it starts at (0, 0), away from the
        // character at (3, 4).
        marker->addComponent<ParentTransformCpt>(nullptr, true)->parent = character;
        return marker;
    }
    // Moving means a motion vector that is not zero; its direction does not matter to these tests.
    void setMoving(bool moving) { character->getComponent<DirectionCpt>()->motion = moving ? Vector2(1.0f, 0.0f) : Vector2(); }
    // Updates one marker with a clock and a match flag chosen by the test, without the engine's
    // own time and flag.
    void step(Entity* marker, int64_t now, bool started) { game->world().m_imHereSystem->updateMarker(marker, now, started); }
    static ImHereCpt* cptOf(Entity* marker) { return marker->getComponent<ImHereCpt>(); }
    // Null until the marker has been initialised. It reads DrawableCpt unchecked, so it does not
    // suit the bare marker.
    static GameElement* viewOf(Entity* marker) { return marker->getComponent<DrawableCpt>()->view; }

    TableDevices devices;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<GameTestWorld> game;
    Entity* character = nullptr;
};

struct MarkerCase {
    const char* name;
    // The last frame in which the character moved (-1: never), the clock of the checked frame.
    int64_t movedAt, now;
    // stillMoving applies to the checked frame itself, after the optional earlier frame in which
    // the character moved.
    bool stillMoving, started, dead;
    int32_t animState;
    bool shown;
};

class PlayerMarkerCases : public PlayerMarkerTest, public testing::WithParamInterface<MarkerCase> {};

// Up to two frames: one with the character moving, to record a move time, and then the checked one
// with the state of the case. A negative movedAt skips the first, so that no move is recorded.
TEST_P(PlayerMarkerCases, ShowsOnlyWhenItShould) {
    const MarkerCase& c = GetParam();
    Entity* marker = spawnPair("player");
    if (c.movedAt >= 0) {
        setMoving(true);
        step(marker, c.movedAt, c.started);
    }
    setMoving(c.stillMoving);
    if (c.dead) character->addComponent<DeadCpt>(nullptr, true);
    character->getComponent<GulperCpt>()->animState = c.animState;
    step(marker, c.now, c.started);
    EXPECT_EQ(cptOf(marker)->shown, c.shown);
    ASSERT_NE(viewOf(marker), nullptr);
    // The view is kept when the marker hides; it is stopped, and so must always be the opposite of
    // shown.
    EXPECT_EQ(viewOf(marker)->isStopped(), !c.shown);
}

// Together the cases fix which rule wins. The start animation, state 24, hides the marker even
// before the match; otherwise it shows before the match, also for a dead or moving character. Once
// started, death hides it, and stillness must exceed 1000 ms: 3000 - 2000 is not enough, 3001 -
// 2000 is. A character that never moved counts as still, even at clock 16.
INSTANTIATE_TEST_SUITE_P(
    Markers, PlayerMarkerCases,
    testing::Values(MarkerCase{"BeforeTheStartWhileMoving", 5000, 5016, true, false, false, 0, true},
                    MarkerCase{"NeverMovedOnceStarted", -1, 16, false, true, false, 0, true},
                    MarkerCase{"MovingOnceStarted", 5000, 5016, true, true, false, 0, false},
                    MarkerCase{"StillForExactlyOneSecond", 2000, 3000, false, true, false, 0, false},
                    MarkerCase{"StillForMoreThanOneSecond", 2000, 3001, false, true, false, 0, true},
                    MarkerCase{"DeadOnceStarted", 2000, 9000, false, true, true, 0, false},
                    MarkerCase{"DeadBeforeTheStart", 2000, 9000, false, false, true, 0, true},
                    MarkerCase{"StartAnimationBeforeTheStart", -1, 16, false, false, false, 24, false},
                    MarkerCase{"StartAnimationWhileStill", 2000, 9000, false, true, false, 24, false},
                    MarkerCase{"AnotherAnimationWhileStill", 2000, 9000, false, true, false, 23, true}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

// The same limit in one run: the last move is at 1000, so the marker is hidden at 2000, shown at
// 2001 and hidden again in the very frame the character moves.
TEST_F(PlayerMarkerTest, ItHidesAndShowsAgainAsTheCharacterMovesAndStops) {
    Entity* marker = spawnPair("player");
    setMoving(true);
    step(marker, 1000, true);
    EXPECT_FALSE(cptOf(marker)->shown);
    setMoving(false);
    step(marker, 2000, true);
    EXPECT_FALSE(cptOf(marker)->shown);
    step(marker, 2001, true);
    EXPECT_TRUE(cptOf(marker)->shown);
    EXPECT_FALSE(viewOf(marker)->isStopped());
    setMoving(true);
    step(marker, 2017, true);
    EXPECT_FALSE(cptOf(marker)->shown);
    EXPECT_TRUE(viewOf(marker)->isStopped());
}

TEST_F(PlayerMarkerTest, ItFollowsItsCharacterAlsoWhileHidden) {
    Entity* marker = spawnPair("player");
    setMoving(true);
    // Both numbers are exact in binary, so the positions can be compared without a tolerance.
    character->getComponent<TransformCpt>()->position = Vector2(7.5f, 2.25f);
    step(marker, 100, true);
    EXPECT_FALSE(cptOf(marker)->shown);
    EXPECT_EQ(marker->getComponent<TransformCpt>()->position, Vector2(7.5f, 2.25f));
}

// The 16 passed to update is only the frame time. The move time must come out as the engine's
// clock, 4000, and the engine's match flag alone turns the marker from shown to hidden while the
// character keeps moving.
TEST_F(PlayerMarkerTest, TheSystemReadsTheEngineClockAndMatchFlag) {
    Entity* marker = spawnPair("player");
    setMoving(true);
    game->engine->setGameTime(4000);
    game->world().m_imHereSystem->update(16);
    EXPECT_TRUE(cptOf(marker)->shown);
    game->engine->setGameStarted(true);
    game->world().m_imHereSystem->update(16);
    EXPECT_FALSE(cptOf(marker)->shown);
    EXPECT_EQ(cptOf(marker)->lastMoveTime, 4000);
}

struct IconCase {
    const char* name;
    // The device is both what the table is told to answer and what the icon must report as its
    // controller kind.
    int32_t controllerNum, device;
    int32_t shownNumber, icon;
};

class PlayerMarkerIcons : public PlayerMarkerTest, public testing::WithParamInterface<IconCase> {};

TEST_P(PlayerMarkerIcons, TheIconShowsThePlayerAndItsDevice) {
    const IconCase& c = GetParam();
    // The guard keeps the case with number -1 from writing outside the four entries.
    if (c.controllerNum >= 1 && c.controllerNum <= 4) devices.devices[c.controllerNum - 1] = c.device;
    Entity* marker = spawnPair("player");
    // Set before the first step, because that step creates the icon and gives it the player number
    // and device.
    character->getComponent<LocalPlayerControllerCpt>()->setControllerNum(c.controllerNum);
    step(marker, 16, false);
    ControllerIcon* icon = cptOf(marker)->getIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->getPlayerNumber(), c.shownNumber);
    EXPECT_EQ(icon->getControllerKind(), c.device);
    EXPECT_EQ(icon->getIcon(), c.icon);
    EXPECT_EQ(icon->getLayoutHash(), HashedName("imhere_connected_device_unit_assembly").value);
    EXPECT_EQ(icon->getPartHash(), HashedName("imhere_connected_devices_part").value);
}

// Devices 4 and 7 give the same icon, so the pad cases also differ in player number. Player -1 is
// shown as 0 and gets no icon, written as -1.
INSTANTIATE_TEST_SUITE_P(Icons, PlayerMarkerIcons,
                         testing::Values(IconCase{"FirstPad", 2, 4, 2, 4}, IconCase{"LastPad", 3, 7, 3, 4},
                                         IconCase{"EveryDeviceWithNothingFree", 1, 10, 1, 0}, IconCase{"Keyboard", 1, 3, 1, 2},
                                         IconCase{"NoDevice", 4, 0, 4, -1}, IconCase{"NoPlayerNumber", -1, 0, 0, -1}),
                         [](const testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerMarkerTest, ASecondIconPartWrapsTheFirstIconWithoutOwningIt) {
    Entity* marker = spawnPair("player");
    step(marker, 16, false);
    ImHereCpt* cpt = cptOf(marker);
    ASSERT_TRUE(cpt->isInitialised());
    EXPECT_EQ(viewOf(marker), cpt->markerView);
    // The marker's view shows an assembly whose sub-elements keep the order of the sprite file, so
    // 1 and 2 are the two "icon" parts.
    auto* layout = dynamic_cast<AssemblyView*>(cpt->getMarkerView()->getShownElement());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getSubElement(1), cpt->getIcon());
    auto* second = dynamic_cast<GameElementWrapper*>(layout->getSubElement(2));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(static_cast<GameElement*>(second), cpt->getIcon());
    // One element cannot be placed directly in two parts, so the second part holds a wrapper that
    // points to the icon.
    EXPECT_EQ(second->getElement(), cpt->getIcon());
    // With the owning flag set, both the first part and the wrapper would delete the icon.
    EXPECT_EQ(second->getFlags() & GameElementWrapper::kOwnsElement, 0u);
    // Destroying the marker deletes the icon once (AddressSanitizer watches).
    game->world().getEntityMgr().destroyEntity(marker, false);
}

// Two steps, before and after the start of the match, show that the marker is not initialised
// later either.
TEST_F(PlayerMarkerTest, AMarkerOverAnotherCharacterIsNeverInitialised) {
    Entity* marker = spawnPair("bot");
    setMoving(true);
    step(marker, 16, false);
    step(marker, 32, true);
    EXPECT_FALSE(cptOf(marker)->isInitialised());
    EXPECT_EQ(viewOf(marker), nullptr);
    // Its character's moves are still noted; with no view there is nothing to show or place.
    EXPECT_EQ(cptOf(marker)->lastMoveTime, 32);
}

TEST_F(PlayerMarkerTest, AMarkerWithoutDrawableIsNotInitialised) {
    Entity* marker = spawnPair("player", "bare_marker");
    step(marker, 16, false);
    // A second step checks that the marker can be updated again after the first found no drawable.
    step(marker, 32, true);
    EXPECT_FALSE(cptOf(marker)->isInitialised());
    EXPECT_EQ(cptOf(marker)->getIcon(), nullptr);
}

TEST_F(PlayerMarkerTest, AMarkerWhoseParentWasDestroyedIsSkipped) {
    Entity* marker = spawnPair("player");
    step(marker, 16, false);
    // Differs from the character's (3, 4), so a marker that still followed would be caught.
    marker->getComponent<TransformCpt>()->position = Vector2(9.0f, 9.0f);
    game->world().getEntityMgr().destroyEntity(character, false);
    step(marker, 32, true);
    // Also goes through the system's own loop, which must pass over the orphaned marker just as
    // the direct call does. The marker stays shown because the first step showed it and nothing
    // has changed it since.
    game->world().m_imHereSystem->update(16);
    EXPECT_TRUE(cptOf(marker)->shown);
    EXPECT_EQ(marker->getComponent<TransformCpt>()->position, Vector2(9.0f, 9.0f));
}

TEST_F(PlayerMarkerTest, AReleasedViewMakesTheMarkerAgain) {
    Entity* marker = spawnPair("player");
    step(marker, 16, false);
    // Takes the view away behind the marker's back. The next step must notice this and build view
    // and icon anew, instead of using its old pointers.
    marker->getComponent<DrawableCpt>()->releaseView();
    step(marker, 32, false);
    ImHereCpt* cpt = cptOf(marker);
    ASSERT_TRUE(cpt->isInitialised());
    EXPECT_EQ(viewOf(marker), cpt->markerView);
    EXPECT_NE(cpt->getIcon(), nullptr);
}

// Plain values such as the last move time are copied, but the links to view and icon are not: two
// markers sharing them would both act on, and release, the same objects.
TEST_F(PlayerMarkerTest, ACopyOfALiveMarkerStartsWithoutItsLinks) {
    Entity* marker = spawnPair("player");
    setMoving(true);
    step(marker, 500, true);
    Entity* copy = game->world().getEntityMgr().createEmptyEntity(false, false);
    copy->copyFrom(*marker, false);
    const ImHereCpt* copied = cptOf(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->lastMoveTime, 500);
    EXPECT_FALSE(copied->shown);
    EXPECT_FALSE(copied->isInitialised());
    EXPECT_EQ(copied->markerView, nullptr);
    // The copy is destroyed while the original is alive, so anything it wrongly shared would be
    // released under the original.
    game->world().getEntityMgr().destroyEntity(copy, false);
}

TEST(ControllerIconTest, DeviceCodesPickIconsAndMinusOneShowsAsZero) {
    struct Row {
        int32_t device, icon;
    };
    // Without an input mapper nothing is free for code 10; -1 is no icon (the frame leaves).
    for (const Row row : {Row{0, -1}, Row{1, 5}, Row{2, 0}, Row{3, 2}, Row{4, 4}, Row{5, 4}, Row{6, 4}, Row{7, 4},
                          Row{8, 2}, Row{9, 7}, Row{10, 0}, Row{11, -1}, Row{-1, -1}})
        EXPECT_EQ(ControllerIcon::iconForDevice(row.device), row.icon) << "device " << row.device;
    // A new icon starts invisible and must be shown explicitly, which the marker does for its own
    // icon.
    ControllerIcon icon(1, 2);
    EXPECT_FALSE(icon.isVisible());
    // A negative player number is stored as 0, and a later valid number still replaces it.
    icon.setPlayerNumber(-1);
    EXPECT_EQ(icon.getPlayerNumber(), 0);
    icon.setPlayerNumber(3);
    EXPECT_EQ(icon.getPlayerNumber(), 3);
    icon.setVisible(true);
    EXPECT_TRUE(icon.isVisible());
}

} // namespace
