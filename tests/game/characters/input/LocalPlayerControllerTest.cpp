/*
 * Checks how a press or a swipe becomes the direction a character wishes to take. Most tests use
 * the shared world: they give a player a device kind, make a character with that controller
 * number, set a known wish and run frames, then read the wish back. Within a frame the controls
 * run after the mapper has its presses, and the touch system is painted last. The remaining tests
 * need less: the inversion rule and the component are called directly, and one test sends real SDL
 * events through the platform's input manager.
 */
#include "game/characters/input/LocalPlayerControllerSystem.h"

#include "engine/ecs/EntityFilter.h"
#include "engine/input/InputCodes.h"
#include "engine/reflection/ReadLua.h"
#include "platform/IPInputMgr.h"
#include "tests/game/characters/input/InputWorld.h"
#include "game/root/GameWorld.h"

#include <SDL.h>

#include <string>
#include <vector>
#include "engine/files/ResourceRoot.h"

using namespace Kesto;
using InputWorldTest::InputWorld;
using Kind = PlayerDeviceKind;

namespace {

constexpr int32_t kb = InputDevice::kKeyboard;
// (device, code) pairs in the form the fed input manager uses as keys, so they can go straight
// into frame(). Devices 0 and 1 are pads.
const std::pair<int32_t, int32_t> kLeftKey{kb, InputCode::kKeyLeft}, kRightKey{kb, InputCode::kKeyRight},
    kUpKey{kb, InputCode::kKeyUp}, kDownKey{kb, InputCode::kKeyDown}, kWKey{kb, InputCode::kKeyA + ('W' - 'A')},
    kF1Key{kb, InputCode::kKeyF1}, kPad0Up{0, InputCode::kUp}, kPad1Left{1, InputCode::kLeft},
    kPad0StickUp{0, InputCode::kStickLeftYPos};

using ControlTest = InputWorld;

TEST_F(ControlTest, TheFilterHoldsActiveControlledEntities) {
    Entity* hero = makeCharacter(1);
    Entity* parked = makeCharacter(2);
    // The character keeps its controller component and loses only the tag, so the tag alone must
    // take it out of the filter.
    parked->removeTag(kTagActive, true);
    ASSERT_NE(controllers()->getFilter(), nullptr);
    EXPECT_STREQ(controllers()->getFilter()->getName(), "Local Player controller filter");
    EXPECT_TRUE(controllers()->getFilter()->contains(hero));
    EXPECT_FALSE(controllers()->getFilter()->contains(parked));
    controllers()->userDeactivate();
    EXPECT_EQ(controllers()->getFilter(), nullptr);
    // TearDown deactivates the system once more, so it has to be active again by then.
    controllers()->userActivate();
}

TEST_F(ControlTest, KeyPressesByDeviceKind) {
    // When several keys go down in one frame the order is down, up, left, right. With up, down and
    // right together the result is DOWN; with left, up and right it is UP.
    struct Case {
        const char* what;
        Kind kind;
        std::vector<std::pair<int32_t, int32_t>> keys;
        Direction expected; // NONE: the wish stays as it was (RIGHT)
    } cases[] = {
        {"first key set: down beats left", Kind::K1, {kDownKey, kLeftKey}, DOWN},
        {"first key set: down beats up", Kind::K1, {kUpKey, kDownKey, kRightKey}, DOWN},
        {"first key set: up beats left and right", Kind::K1, {kLeftKey, kUpKey, kRightKey}, UP},
        {"first key set: left beats right", Kind::K1, {kRightKey, kLeftKey}, LEFT},
        {"first key set ignores the second", Kind::K1, {kWKey}, NONE},
        {"second key set", Kind::K2, {kWKey}, UP},
        {"pad 0 button", Kind::PAD0, {kPad0Up}, UP},
        {"pad 0 stick", Kind::PAD0, {kPad0StickUp}, UP},
        {"pad 0 ignores the keyboard", Kind::PAD0, {kLeftKey}, NONE},
        {"touch ignores keys, even the debug key", Kind::TOUCH, {kLeftKey, kF1Key, kWKey, kPad0Up}, NONE},
        {"touch and keys take the first set", Kind::TOUCH_K1, {kDownKey}, DOWN},
        {"multi: any key set", Kind::MULTI, {kWKey}, UP},
        {"multi: any pad", Kind::MULTI, {kPad1Left}, LEFT},
        {"a bot is not steered", Kind::BOT, {kLeftKey, kPad0Up}, NONE},
        {"nobody is not steered", Kind::NONE, {kLeftKey, kPad0Up}, NONE},
    };
    Entity* hero = makeCharacter(2);
    for (const Case& c : cases) {
        mapper.setPlayerDevice(2, c.kind);
        // No row expects RIGHT, so finding RIGHT afterwards can only mean that the wish was left
        // alone.
        setWished(hero, RIGHT);
        // A frame without keys first, so that the keys of the row are new presses and not held
        // ones.
        frame({});
        std::map<std::pair<int32_t, int32_t>, float> keys;
        // Full deflection, above the mapper's threshold of 0.9.
        for (const auto& key : c.keys) keys[key] = 1.0f;
        frame(keys);
        EXPECT_EQ(wished(hero), c.expected == NONE ? RIGHT : c.expected) << c.what;
        frame({});
    }
}

TEST_F(ControlTest, AHeldKeySetsItsDirectionOnce) {
    mapper.setPlayerDevice(1, Kind::K1);
    Entity* hero = makeCharacter(1);
    frame({{kLeftKey, 1.0f}});
    EXPECT_EQ(wished(hero), LEFT);
    // Shows that a held key does not keep writing its direction: if it did, LEFT would come back
    // within the 20 frames that follow.
    setWished(hero, UP); // another part changes the wish while the key stays down
    for (int i = 0; i < 20; ++i) frame({{kLeftKey, 1.0f}});
    EXPECT_EQ(wished(hero), UP);
    // Without a released frame in between, the next one would count as still held and set nothing.
    frame({});
    frame({{kLeftKey, 1.0f}}); // pressed again
    EXPECT_EQ(wished(hero), LEFT);
}

TEST_F(ControlTest, TouchSteersOnlyDevicesWithTheTouchScreen) {
    struct Case {
        Kind kind;
        bool keyInSwipeFrame;
        Direction expected;
    } cases[] = {
        {Kind::TOUCH, false, DOWN},
        {Kind::TOUCH_K1, false, DOWN},
        {Kind::MULTI, false, DOWN},
        {Kind::MULTI, true, LEFT}, // the key wins in its frame
        {Kind::PAD0, false, RIGHT},
        {Kind::K1, false, RIGHT},
        {Kind::BOT, false, RIGHT},
    };
    Entity* hero = makeCharacter(3);
    for (const Case& c : cases) {
        mapper.setPlayerDevice(3, c.kind);
        setWished(hero, RIGHT);
        frame({}, true, 500, 300); // the finger goes down
        // Each step moves the finger 30 units, or 0.3 cm: 90 units after the third step and 120
        // after the fourth. The key is therefore pressed in the frame that carries the finger past
        // 1 cm, and key and swipe compete there, LEFT against DOWN.
        for (int32_t step = 1; step <= 4; ++step) {
            std::map<std::pair<int32_t, int32_t>, float> keys;
            if (step == 4 && c.keyInSwipeFrame) keys[kLeftKey] = 1.0f;
            frame(keys, true, 500, 300 + 30 * step); // 1.2 cm down the screen at the fourth step
        }
        EXPECT_EQ(wished(hero), c.expected) << static_cast<int>(c.kind) << " " << c.keyInSwipeFrame;
        // Lifts the finger where it stopped, so the lift adds no movement. The empty frame after
        // it gives the next case a fresh touch.
        frame({}, false, 500, 420);
        frame({});
    }
}

TEST_F(ControlTest, TwoTouchPlayersGetTheSameSwipe) {
    mapper.setPlayerDevice(1, Kind::TOUCH);
    mapper.setPlayerDevice(2, Kind::MULTI);
    Entity* first = makeCharacter(1);
    Entity* second = makeCharacter(2);
    frame({}, true, 800, 500);
    // 800 to 680 in three steps is 1.2 cm to the left. Reading the swipe for the first character
    // must not use it up for the second.
    for (int32_t step = 1; step <= 3; ++step) frame({}, true, 800 - 40 * step, 500);
    EXPECT_EQ(wished(first), LEFT);
    EXPECT_EQ(wished(second), LEFT);
}

// The inverted-controls rule on its own: type and phase of the power-down.
TEST(ControlPowerDown, OnlyActiveInvertedControlsTurnTheDirectionAround) {
    // Only type 0 in phase 1 inverts. The same type in phase 0 or 2 leaves the direction alone,
    // and so does another type in phase 1.
    struct Case {
        int32_t type, phase;
        bool inverted;
    } cases[] = {{-1, 0, false}, {0, 0, false}, {0, 1, true}, {0, 2, false}, {1, 1, false}, {2, 1, false}, {3, 1, false}};
    const std::pair<Direction, Direction> turns[] = {{LEFT, RIGHT}, {RIGHT, LEFT}, {UP, DOWN}, {DOWN, UP}};
    for (const Case& c : cases) {
        for (const auto& [from, to] : turns) {
            EXPECT_EQ(LocalPlayerControllerSystem::applyPowerDown(from, PowerDownStatus{c.type, c.phase}),
                      c.inverted ? to : from)
                << c.type << " " << c.phase << " " << from;
        }
    }
}

// The reader is a free function with no state of its own, so the value it reports lives here and
// the test changes it between frames.
PowerDownStatus s_heroPowerDown;
// An entity without the title-character component gets the default status, which is how the ghost
// below escapes the inversion.
PowerDownStatus heroPowerDown(const Entity& entity) {
    return entity.getComponent<GulperCpt>() ? s_heroPowerDown : PowerDownStatus{};
}

TEST_F(ControlTest, InvertedControlsInvertKeysAndSwipesWhileActive) {
    // The reader is set on the class, not on this world's system, so it would stay for later
    // tests; the last line of the test takes it out again.
    LocalPlayerControllerSystem::setPowerDownReader(&heroPowerDown);
    mapper.setPlayerDevice(1, Kind::MULTI);
    Entity* hero = makeCharacter(1);
    // Has the same controller number as the hero and so gets the same keys; a difference between
    // the two can only come from the power-down.
    Entity* ghost = makeCharacter(1);
    ghost->removeComponent<GulperCpt>();
    // The hero's expected wish goes RIGHT, LEFT, RIGHT over the phases. It changes each time, so a
    // wish left over from the previous phase cannot pass.
    for (int32_t phase : {0, 1, 2}) {
        s_heroPowerDown = PowerDownStatus{LocalPlayerControllerSystem::kOppositeControls, phase};
        frame({{kRightKey, 1.0f}});
        EXPECT_EQ(wished(hero), phase == 1 ? LEFT : RIGHT) << phase;
        EXPECT_EQ(wished(ghost), RIGHT) << phase; // no title-character state: never inverted
        // Releases the key, so that the next phase sees a new press.
        frame({});
    }
    s_heroPowerDown = PowerDownStatus{LocalPlayerControllerSystem::kOppositeControls, 1};
    frame({}, true, 500, 500);
    frame({}, true, 500, 380); // 1.2 cm up: inverted to DOWN
    EXPECT_EQ(wished(hero), DOWN);
    LocalPlayerControllerSystem::setPowerDownReader(nullptr);
}

TEST_F(ControlTest, FramesWithoutAPressLeaveTheWishAlone) {
    mapper.setPlayerDevice(1, Kind::MULTI);
    Entity* hero = makeCharacter(1);
    Entity* stranger = makeCharacter(4); // player 4 has no device
    // Controlled by player 1 but without a direction component: the controls have to pass over it
    // in the frames below and must not add one.
    Entity* noDirection = makeCharacter(1, false);
    for (Direction start : {LEFT, UP, DOWN}) {
        setWished(hero, start);
        setWished(stranger, start);
        // The finger is up in the first frame and then rests on one spot for four, so a touch
        // without movement is covered as well.
        for (int i = 0; i < 5; ++i) frame({}, i > 0, 500, 500); // a finger held still
        EXPECT_EQ(wished(hero), start);
        // Two keys and a 4 cm swipe in one frame, and still nothing reaches a character whose
        // player has no device.
        frame({{kLeftKey, 1.0f}, {kPad0Up, 1.0f}}, true, 500, 100);
        EXPECT_EQ(wished(stranger), start);
        frame({});
    }
    EXPECT_EQ(noDirection->getComponent<DirectionCpt>(), nullptr);
}

TEST(ControlComponent, ResetTakesTheDefinitionsControllerNumber) {
    // The component goes back to this definition on reset, so it is declared before the world and
    // outlives the entity.
    LocalPlayerControllerCptGD gd;
    EXPECT_EQ(gd.controllerNum, 1);
    ReadLua reader;
    const char* text = "cpt = { controllerNum = 3 }";
    ASSERT_TRUE(reader.loadBuffer(text, 0));
    // Fills the definition from the global table "cpt", replacing the default of 1 with 3.
    reflectTop(reader, gd, "cpt");
    EXPECT_EQ(gd.controllerNum, 3);

    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Entity* entity = world.createEntity(false);
    LocalPlayerControllerCpt* controller = entity->addComponent<LocalPlayerControllerCpt>(&gd);
    EXPECT_EQ(controller->getControllerNum(), 3);
    // A number set at run time lasts until reset, which goes back to the definition's 3 and not to
    // the default of 1.
    controller->setControllerNum(2);
    controller->reset();
    EXPECT_EQ(controller->getControllerNum(), 3);
    Entity* plain = world.createEntity(false);
    EXPECT_EQ(plain->addComponent<LocalPlayerControllerCpt>()->getControllerNum(), 1);
    EXPECT_STREQ(controller->getName(), "LocalPlayerControllerCpt");
}

// Sets the title-character component's power-down; false while the component keeps none.
template <class G>
bool setPowerDown(G& gulper, int32_t type, int32_t phase) {
    // The check depends on the template parameter, so the branch that does not apply is never
    // instantiated and the test compiles whether or not the component has these two members. The
    // casts fit the values to the members' own types, enum or integer.
    if constexpr (requires { gulper.powerDownType; gulper.powerPhase; }) {
        gulper.powerDownType = static_cast<decltype(gulper.powerDownType)>(type);
        gulper.powerPhase = static_cast<decltype(gulper.powerPhase)>(phase);
        return true;
    } else {
        (void)gulper, (void)type, (void)phase;
        return false;
    }
}

// With no power-down kept by the title-character component, none is read; with one, its values.
TEST(ControlComponent, TheDefaultReaderTakesTheTitleCharactersPowerDown) {
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Entity* entity = world.createEntity(false);
    // Without a title-character component the type is -1, which stands for no power-down.
    EXPECT_EQ(LocalPlayerControllerSystem::readPowerDown(*entity).type, -1);
    GulperCpt* gulper = entity->addComponent<GulperCpt>();
    const bool kept = setPowerDown(*gulper, LocalPlayerControllerSystem::kOppositeControls, 1);
    const PowerDownStatus status = LocalPlayerControllerSystem::readPowerDown(*entity);
    // Follows what setPowerDown could store: type 0 is the inverted controls, and phase 1 their
    // active phase.
    EXPECT_EQ(status.type, kept ? 0 : -1);
    EXPECT_EQ(status.phase, kept ? 1 : 0);
}

// A key event put on the window system's queue reaches the mapper as a press for one frame.
TEST(ControlSdl, AQueuedKeyEventIsJustPressedForOneFrame) {
    // The event queue works only while this subsystem is up; the last line of the test shuts it
    // down again.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    KestoTest::FakeTimeMgr time;
    IPInputMgr input;
    BrovaInputMapper mapper;
    mapper.initActions();
    ASSERT_TRUE(mapper.loadInputConfig(Kesto::builtResourceRoot()));
    const int32_t k1Left = BrovaInputMapper::setActionId(0, LEFT), multiLeft = BrovaInputMapper::multiActionId(LEFT);

    // One frame: queue the events, drain the queue into the input manager, then update it and the
    // mapper. Draining must come first, or the key would arrive a frame late.
    auto frame = [&](const std::vector<SDL_Event>& events) {
        // SDL_PushEvent takes a pointer to a non-const event, hence the copy. A failed ASSERT
        // leaves only this lambda, not the test.
        for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.handleEvent(e);
        input.update(16);
        mapper.update();
    };
    auto key = [](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_LEFT;
        e.key.keysym.sym = SDLK_LEFT;
        return e;
    };
    // The key goes down in the second frame and up in the fifth. The two frames between carry no
    // events, so the key counts as held there and neither flag is set.
    struct Step {
        std::vector<SDL_Event> events;
        bool justPressed, justReleased;
    } steps[] = {{{}, false, false}, {{key(true)}, true, false}, {{}, false, false}, {{}, false, false}, {{key(false)}, false, true}, {{}, false, false}};
    int index = 0;
    for (const Step& s : steps) {
        frame(s.events);
        EXPECT_EQ(mapper.isActionJustPressed(k1Left), s.justPressed) << index;
        EXPECT_EQ(mapper.isActionJustPressed(multiLeft), s.justPressed) << index;
        EXPECT_EQ(mapper.isActionJustReleased(multiLeft), s.justReleased) << index;
        ++index;
    }
    EXPECT_EQ(LocalPlayerControllerSystem::getInputDirection(1), NONE); // player 1 is MULTI, nothing new
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
