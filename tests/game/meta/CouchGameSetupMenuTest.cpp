// The quick-play setup over the shipped layouts: who joins by a pad's Y button, the space bar, a
// click on a place's join button and the bots button; which join prompt the first free place shows
// and how it follows a pad unplugged; "BT Go" with its bots, its 1500 ms launch, the places' end
// clips and the saved setup; leaving, the rules and the settings; the costumes. Then the controller
// icons and the device strip, the places' clips and order, and the damaged inputs: device codes
// outside the mapper's, a layout without its places or strip, clicks while leaving or launching.

#include "game/meta/CouchGameSetupMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/files/FileMgr.h"
#include "engine/files/ResourceRoot.h"
#include "engine/input/InputCodes.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/ui/TextLabel.h"
#include "engine/text/TextView.h"
#include "game/characters/CharacterEngine.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/meta/ConnectedDevicesAssembly.h"
#include "game/meta/PlayerMenuSlot.h"
#include "game/meta/SetupMenuPlayerSlots.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/SkinMgr.h"
#include "game/playerdata/UserData.h"
#include "game/presentation/ControllerIcon.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"

#include "support/MemorySaveStores.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using Kind = PlayerDeviceKind;
using Devices = std::array<int32_t, 4>;

namespace {

// This is the keyboard's device index. It serves as a key in the map of connected devices and as
// the device half of the pairs handed to frame().
constexpr int32_t kKeys = InputDevice::kKeyboard;
// A default frame lasts 16 ms, so one press() moves the menu's clock by 32 ms. The launch test
// with the double click subtracts exactly that.
constexpr int64_t kStep = 16;

// The menu is built on the first call of menu(), not in SetUp. A test can therefore set players'
// devices, connected inputs and saved data first, then call start() and run frames, and read the
// outcome from the mapper, the places and the store.
class CouchSetup : public SpriteTest::ResourceRoot {
protected:
    // The order matters: the root is chosen, or the test's own repository written, before the
    // DrawableRepository that names sprites.xml is made. The profiles are reset so that no saved
    // setup or costume from another test reaches this one.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        if (shippedLayouts()) FileMgr::setRoot(Kesto::builtResourceRoot());
        else writeRepository();
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        SaveGame::get().resetProfiles();
        m_mapper = std::make_unique<BrovaInputMapper>();
        // The keyboard counts as connected by default. Tests that need a machine without one erase
        // this entry before the first frame.
        m_ui.input.connected[kKeys] = true;
        UserData::get().gameKind = UserData::kKindCouch;
    }
    // The menu goes first, while the mapper, the sounds and the repository it was built over still
    // exist. The base class then tears down the root last.
    void TearDown() override {
        m_menu.reset();
        m_mapper.reset();
        SaveGame::get().resetProfiles();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    // SetUp asks this to choose between the built resources and writeRepository(). The call comes
    // from SetUp and not from a constructor, so an override in a derived fixture takes effect.
    virtual bool shippedLayouts() const { return true; }
    virtual void writeRepository() {}

    // Players count from 1 in the mapper and from 0 in the array. The codes used here are 0 none,
    // 1 bot, 2 touch, 3 keyboard, 4 to 7 the pads, 8 the second key set, 9 touch with keyboard and
    // 10 every device. The cast lets codes outside that range through, which one test needs.
    void setDevices(const Devices& devices) {
        for (int32_t p = 1; p <= 4; ++p) m_mapper->setPlayerDevice(p, static_cast<Kind>(devices[size_t(p - 1)]));
    }
    // Reads the assignment back from the mapper rather than from the places, so it also works with
    // a layout that has no places.
    Devices devices() const {
        Devices out{};
        for (int32_t p = 1; p <= 4; ++p) out[size_t(p - 1)] = static_cast<int32_t>(m_mapper->getPlayerDevice(p));
        return out;
    }
    // The game starter is set before load() and merely counts its calls, so that a launch can be
    // observed without starting a game.
    CouchGameSetupMenu& menu() {
        if (!m_menu) {
            m_menu = std::make_unique<CouchGameSetupMenu>();
            m_menu->setGameStarter([this] { ++gameStarts; });
            m_menu->load();
        }
        return *m_menu;
    }
    CouchGameSetupMenuDrawable& drawable() { return *menu().getDrawable(); }
    // Dereferences the row of places, so it needs a layout that has one. With the fixture's own
    // layouts getSlots() is null and neither this nor layoutStates() may be called.
    PlayerMenuSlot& place(int32_t i) { return *drawable().getSlots()->getSlot(i); }
    // The list names everything held down in this frame. The input is updated before the menu
    // executes, so the menu sees these keys in the same frame, and both advance by the same dt.
    void frame(std::initializer_list<std::pair<int32_t, int32_t>> down = {}, int64_t dt = kStep) {
        // Without this, keys from the previous frame would stay down and a second press of the
        // same key would not be a new one.
        m_ui.input.next.clear();
        for (const auto& key : down) m_ui.input.next[key] = 1.0f;
        m_ui.input.update(dt);
        menu().execute(dt);
    }
    // One frame with the key down and one with nothing down. The release lets the next press of
    // the same code count again, as the two LEFT presses in the navigation test require.
    void press(int32_t device, int32_t code) {
        frame({{device, code}});
        frame();
    }
    std::vector<int32_t> layoutStates() {
        std::vector<int32_t> states;
        for (int32_t i = 0; i < 4; ++i) states.push_back(place(i).getLayoutState());
        return states;
    }

    // Keeps saves in memory and counts them by file name, which lets tests tell one save from two.
    KestoTest::MemoryPersistentMgr store;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<BrovaInputMapper> m_mapper;
    std::unique_ptr<CouchGameSetupMenu> m_menu;
    // Goes up when the menu calls its game starter, which happens in the click on "BT Go" and not
    // at the end of the launch delay.
    int gameStarts = 0;
};

// --- Joining -------------------------------------------------------------------------------------

enum class Act { PadY,
                 Space,
                 ClickJoin,
                 AddBots };

struct JoinCase {
    const char* name;
    Devices before;
    // Pad index i corresponds to device code 4 + i, so pad 2 joins as code 6.
    std::vector<int32_t> pads; // connected pads 0 to 3
    bool keyboard;
    Act act;
    int32_t which; // the pad, or the place whose join button is clicked
    Devices after;
};

class Joining : public CouchSetup, public testing::WithParamInterface<JoinCase> {};

// Connections and assignments are set before start(), then one frame without keys runs so that the
// act reaches a menu already running. The mapper's four codes are compared whole, which also shows
// that no other player was touched.
TEST_P(Joining, GivesTheDeviceToTheFirstFreeOrBotPlace) {
    const JoinCase& c = GetParam();
    for (int32_t pad : c.pads) m_ui.input.connected[pad] = true;
    if (!c.keyboard) m_ui.input.connected.erase(kKeys);
    setDevices(c.before);
    menu().start();
    frame();
    switch (c.act) {
    case Act::PadY: press(c.which, CouchGameSetupMenu::kPadJoin); break;
    case Act::Space: press(kKeys, CouchGameSetupMenu::kKeyJoin); break;
    // The click goes straight to the menu's handler, past the button's own enabled state. The case
    // of a click ignored while touch is in use therefore shows the handler itself turning it down.
    case Act::ClickJoin: menu().buttonClickFinished(place(c.which).getJoinButton()); break;
    case Act::AddBots: menu().buttonClickFinished(drawable().getAddBots()); break;
    }
    EXPECT_EQ(devices(), c.after);
}

// The first case has a bot in place 2 and free places 3 and 4: the pad takes place 2, since the
// first place that is free or a bot's wins. Space gives code 9 while touch and keyboard are both
// free, and 3 once touch is held. A click gives 9 or, with the keyboard held, 2. Adding bots turns
// {3, 0, 6, 0} into {3, 1, 6, 1}, leaving the players alone.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Joining,
    testing::Values(JoinCase{"PadYTakesPlace2FromItsBot", {3, 1, 0, 0}, {2}, true, Act::PadY, 2, {3, 6, 0, 0}},
                    JoinCase{"PadYOfAPadInUseChangesNothing", {6, 0, 0, 0}, {2}, true, Act::PadY, 2, {6, 0, 0, 0}},
                    JoinCase{"SpaceGivesTouchAndKeyboardWhileBothAreFree", {0, 0, 0, 0}, {}, true, Act::Space, 0, {9, 0, 0, 0}},
                    JoinCase{"SpaceGivesTheKeyboardWhileTouchIsHeld", {2, 0, 0, 0}, {}, true, Act::Space, 0, {2, 3, 0, 0}},
                    JoinCase{"ClickGivesTouchAndKeyboardWhileBothAreFree", {1, 0, 0, 0}, {}, true, Act::ClickJoin, 0, {9, 0, 0, 0}},
                    JoinCase{"ClickGivesTouchWhileTheKeyboardIsHeld", {3, 1, 0, 0}, {}, true, Act::ClickJoin, 1, {3, 2, 0, 0}},
                    JoinCase{"ClickIsIgnoredWhileAPlayerUsesTouch", {2, 1, 0, 0}, {}, true, Act::ClickJoin, 1, {2, 1, 0, 0}},
                    JoinCase{"BotsFillEveryFreePlace", {3, 0, 6, 0}, {2}, true, Act::AddBots, 0, {3, 1, 6, 1}}),
    [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

// With {3, 1, 1, 0} a single button is enabled, that of place 2. Place 3 is a bot's too but comes
// later, and place 1 belongs to a player.
TEST_F(CouchSetup, OnlyTheFirstBotPlaceOffersTheTouchJoinButton) {
    setDevices({3, 1, 1, 0});
    menu().start();
    frame();
    EXPECT_TRUE(place(1).getJoinButton()->isEnabled());
    EXPECT_FALSE(place(2).getJoinButton()->isEnabled());
    EXPECT_FALSE(place(0).getJoinButton()->isEnabled());
    // A player on touch: no bot place offers it.
    setDevices({2, 1, 1, 0});
    // The devices were changed directly in the mapper and no frame runs here, so the places are
    // refreshed by hand before their buttons are read.
    drawable().refreshPlayerSlots();
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(place(i).getJoinButton()->isEnabled()) << i;
}

// The opening device must be set before start(), which makes the exchange. From {1, 3, 0, 0} with
// opening device 3, player 1 gets the 3 and player 2 receives player 1's former 1. No frame is
// needed for the places to show it.
TEST_F(CouchSetup, TheOpeningDeviceGoesToPlayer1AndItsHolderTakesPlayer1sOldOne) {
    setDevices({1, 3, 0, 0});
    menu().setOpeningDevice(3);
    menu().start();
    EXPECT_EQ(devices(), (Devices{3, 1, 0, 0}));
    EXPECT_EQ(place(0).getLayoutState(), PlayerMenuSlot::kHuman);
    EXPECT_EQ(place(1).getLayoutState(), PlayerMenuSlot::kBot);
}

// --- Prompts -------------------------------------------------------------------------------------

struct PromptCase {
    const char* name;
    // The codes the players hold before start(). The expected states below are numbers of another
    // kind: 0 no prompt, 1 a human, 2 a bot, 3 the pad prompt, 4 the keyboard prompt and 5 the
    // touch prompt.
    Devices devices;
    std::vector<int32_t> pads;
    bool keyboard;
    std::vector<int32_t> states;
};

class Prompts : public CouchSetup, public testing::WithParamInterface<PromptCase> {};

// All four states are compared, so a prompt on a second free place would fail as well as a wrong
// prompt on the first.
TEST_P(Prompts, TheFirstFreePlaceShowsThePromptOfAFreeDevice) {
    const PromptCase& c = GetParam();
    for (int32_t pad : c.pads) m_ui.input.connected[pad] = true;
    if (!c.keyboard) m_ui.input.connected.erase(kKeys);
    setDevices(c.devices);
    menu().start();
    frame();
    EXPECT_EQ(layoutStates(), c.states);
}

// In the first case the keyboard is taken and pad 1 is free, so place 2 shows 3. With touch held
// and no pad it shows 4, and with neither pad nor keyboard place 1 shows 5. In "NothingFree" the
// connected pad 0 is player 2's code 4, so nothing is left to offer. In the last case a pad is
// free but no place is empty, and the bots' places keep state 2.
INSTANTIATE_TEST_SUITE_P(
    Devices, Prompts,
    testing::Values(PromptCase{"AFreePad", {3, 0, 0, 0}, {1}, true, {1, 3, 0, 0}},
                    PromptCase{"TheKeyboard", {2, 0, 0, 0}, {}, true, {1, 4, 0, 0}},
                    PromptCase{"TouchAlone", {0, 0, 0, 0}, {}, false, {5, 0, 0, 0}},
                    PromptCase{"NothingFree", {2, 4, 0, 0}, {0}, false, {1, 1, 0, 0}},
                    PromptCase{"FourTakenShowNone", {3, 1, 1, 1}, {1}, true, {1, 2, 2, 2}}),
    [](const testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// Player 1 holds touch, which leaves the pad and the keyboard. The pad's prompt comes first while
// both are free, and removing them one by one steps the place down to the keyboard prompt and then
// to none.
TEST_F(CouchSetup, UnpluggingThePromptedPadSwitchesThePromptWithinOneFrame) {
    m_ui.input.connected[0] = true;
    setDevices({2, 0, 0, 0});
    menu().start();
    frame();
    EXPECT_EQ(place(1).getLayoutState(), PlayerMenuSlot::kPadPrompt);
    m_ui.input.connected.erase(0);
    frame();
    EXPECT_EQ(place(1).getLayoutState(), PlayerMenuSlot::kKeyboardPrompt);
    // Without the keyboard either, the prompt goes.
    m_ui.input.connected.erase(kKeys);
    frame();
    EXPECT_EQ(layoutStates(), (std::vector<int32_t>{1, 0, 0, 0}));
}

// --- Launch, leaving and the other requests ---------------------------------------------------------

TEST_F(CouchSetup, GoWithALonePlayerFillsTheBotsThenLaunchesAfter1500Ms) {
    // A lone human with three empty places, the situation in which "BT Go" has to add bots itself.
    setDevices({3, 0, 0, 0});
    menu().start();
    frame();
    // The checks after this click run without a frame in between: the bots, the places' states,
    // the save, the starter's call and the disabled button all result from the click. Only the
    // launch request waits for the delay.
    menu().buttonClickFinished(drawable().getGo());
    EXPECT_EQ(devices(), (Devices{3, 1, 1, 1}));
    EXPECT_EQ(layoutStates(), (std::vector<int32_t>{1, 2, 2, 2}));
    EXPECT_EQ(gameStarts, 1);
    EXPECT_TRUE(store.has("QuickPlayBattleSetup.xml"));
    EXPECT_TRUE(menu().isLaunching());
    EXPECT_FALSE(drawable().getGo()->isEnabled());

    // The end clips start one place after the other; the launch is asked for after 1500 ms.
    std::array<int64_t, 4> endAt{-1, -1, -1, -1};
    // Steps of 1 ms give the exact millisecond at which each clip starts. The loop ends at 1499,
    // one step before the launch is due.
    for (int64_t ms = 1; ms <= 1499; ++ms) {
        frame({}, 1);
        for (int32_t i = 0; i < 4; ++i)
            if (endAt[size_t(i)] < 0 && place(i).getLastClip() == PlayerMenuSlot::endClip(place(i).getRandomValue(), i == 0))
                endAt[size_t(i)] = ms;
    }
    // The first clip starts at 7 ms and each following place 150 ms later, so 7 + 3 * 150 = 457
    // for the last. Place 1 is compared with the player's end clip, the bots with the generic
    // ones.
    EXPECT_EQ(endAt, (std::array<int64_t, 4>{7, 157, 307, 457}));
    EXPECT_FALSE(menu().isLaunchRequested());
    EXPECT_FALSE(menu().hasFlag(MetaMenu::kLaunchFlag));
    // The 1500th millisecond, in which both the request and the menu's launch flag appear.
    frame({}, 1);
    EXPECT_TRUE(menu().isLaunchRequested());
    EXPECT_TRUE(menu().hasFlag(MetaMenu::kLaunchFlag));
}

TEST_F(CouchSetup, ADoubleClickOnGoLaunchesOnceAndBackDuringTheLaunchDoesNothing) {
    // One human and one bot already make two players, so the launch leaves places 3 and 4 empty.
    setDevices({3, 1, 0, 0});
    menu().start();
    frame();
    menu().buttonClickFinished(drawable().getGo());
    EXPECT_EQ(devices(), (Devices{3, 1, 0, 0})) << "two players: no bot added";
    frame({}, 700);
    // From here on each input arrives in the middle of the launch, again straight at the handlers.
    // The counts, flags and devices checked below must remain as the first click left them.
    menu().buttonClickFinished(drawable().getGo());
    press(kKeys, 106); // ESC
    menu().buttonClickFinished(drawable().getBack());
    menu().buttonClickFinished(drawable().getTuto());
    menu().buttonClickFinished(drawable().getAddBots());
    EXPECT_EQ(gameStarts, 1);
    EXPECT_EQ(store.saves["QuickPlayBattleSetup.xml"], 1);
    EXPECT_FALSE(menu().isLeaving());
    EXPECT_FALSE(menu().isRulesRequested());
    EXPECT_EQ(devices(), (Devices{3, 1, 0, 0}));
    // 700 ms and the two frames of press() make 732, so this frame of 767 ms brings the total to
    // 1499. The next millisecond must launch. Had the second click restarted the delay, only about
    // 800 ms would have passed by then.
    frame({}, 1499 - 700 - 2 * kStep);
    EXPECT_FALSE(menu().isLaunchRequested()) << "the second click did not restart the delay";
    frame({}, 1);
    EXPECT_TRUE(menu().isLaunchRequested());
}

TEST_F(CouchSetup, EscapeLeavesAndSavesTheSetupAndLaterInputsChangeNothing) {
    setDevices({3, 0, 0, 0});
    menu().start();
    frame();
    // The value is changed after start(), because start() copies the saved setup over the current
    // one. The 5 found in the save later can then only come from leaving.
    UserData::get().currentSetup.rules.firstTo = 5;
    press(kKeys, 106);
    EXPECT_TRUE(menu().isLeaving());
    EXPECT_TRUE(menu().m_quitRequested);
    EXPECT_EQ(store.saves["QuickPlayBattleSetup.xml"], 1);
    EXPECT_EQ(SaveGame::get().getQuickPlayBattleSetup().rules.firstTo, 5);
    EXPECT_FALSE(drawable().getBack()->isEnabled());
    // Space would normally give the free touch device to place 2, and "BT Go" would add bots and
    // start the game. Once the menu is leaving, neither may happen.
    press(kKeys, CouchGameSetupMenu::kKeyJoin);
    menu().buttonClickFinished(drawable().getGo());
    EXPECT_EQ(devices(), (Devices{3, 0, 0, 0}));
    EXPECT_EQ(gameStarts, 0);
}

// One request at a time: the rules request blocks the settings click until stop() and start() have
// cleared it. The requests are set in the click itself, so no frame runs in this test.
TEST_F(CouchSetup, TheRulesAndTheSettingsButtonsSetTheirRequests) {
    menu().start();
    menu().buttonClickFinished(drawable().getTuto());
    EXPECT_TRUE(menu().hasFlag(MetaMenu::kRulesFlag));
    menu().buttonClickFinished(drawable().getSetup());
    EXPECT_FALSE(menu().hasFlag(MetaMenu::kSettingsFlag)) << "a request is set: the click does nothing";
    menu().stop();
    menu().start();
    EXPECT_FALSE(menu().isBusy());
    menu().buttonClickFinished(drawable().getSetup());
    EXPECT_TRUE(menu().hasFlag(MetaMenu::kSettingsFlag));
}

// The two setups hold different values so that the direction of the copy shows: the saved 7
// replaces the current 2.
TEST_F(CouchSetup, TheStartTakesTheSavedQuickPlaySetup) {
    SaveGame::get().getQuickPlayBattleSetup().rules.firstTo = 7;
    UserData::get().currentSetup.rules.firstTo = 2;
    menu().start();
    EXPECT_EQ(UserData::get().currentSetup.rules.firstTo, 7);
}

// The hat is equipped before start(), when the costumes are handed out. Costume index 0 is place
// 1, and for the other three places each element is checked, not just the hat.
TEST_F(CouchSetup, Place1WearsTheEquippedCostumeAndTheOthersTheDefault) {
    SaveGame::get().getSkinMgr().equipElement(SkinElement("chief", SkinElement::kHat));
    menu().start();
    EXPECT_EQ(CharacterEngine::getPlayerCostume(0).elements[SkinElement::kHat].name, "chief");
    for (int32_t i = 1; i < 4; ++i)
        for (const SkinElement& e : CharacterEngine::getPlayerCostume(i).elements) EXPECT_EQ(e.name, "Default") << i;
}

// Follows the links from Go over the bots button, the settings and the rules to Back. A changed
// link breaks the check at its own step.
TEST_F(CouchSetup, TheNavigationStartsOnGoAndFollowsTheLinks) {
    menu().start();
    ButtonsNavigator* navigator = drawable().getNavigator();
    EXPECT_EQ(navigator->getFocus(), drawable().getGo());
    press(kKeys, 72); // LEFT
    EXPECT_EQ(navigator->getFocus(), drawable().getAddBots());
    press(kKeys, 72);
    EXPECT_EQ(navigator->getFocus(), drawable().getSetup());
    press(kKeys, 75); // UP
    EXPECT_EQ(navigator->getFocus(), drawable().getTuto());
    press(kKeys, 72);
    EXPECT_EQ(navigator->getFocus(), drawable().getBack());
}

// The 42 reaches the menu through the cast in setDevices(), and the -7 through the opening device.
// Neither may index or assign anything: place 2 reads as empty and player 1 keeps code 3. Code 10
// is the highest one accepted, so 11 and -1 become 0.
TEST_F(CouchSetup, DeviceCodesOutsideTheMappersAreTakenAsNone) {
    setDevices({3, 42, 0, 0});
    menu().setOpeningDevice(-7);
    menu().start();
    frame();
    // Place 2 counts as free: with the keyboard held by player 1, it shows the touch prompt.
    EXPECT_EQ(place(1).getLayoutState(), PlayerMenuSlot::kTouchPrompt);
    EXPECT_EQ(static_cast<int32_t>(m_mapper->getPlayerDevice(1)), 3) << "the opening device is ignored";
    EXPECT_EQ(ControllerIcon::checkedDeviceCode(11, "test"), 0);
    EXPECT_EQ(ControllerIcon::checkedDeviceCode(-1, "test"), 0);
    EXPECT_EQ(ControllerIcon::checkedDeviceCode(10, "test"), 10);
}

// --- Controller icons and the device strip -----------------------------------------------------------

struct IconCase {
    const char* name;
    // The device code and the player's number as given to the icon. A negative player is allowed
    // and uses the bundle state of player 0.
    int32_t kind, player;
    bool pad1Free, keyboard;
    int32_t icon;
    const char* number;
};

class IconRefresh : public CouchSetup, public testing::WithParamInterface<IconCase> {};

// The icon stands alone, without menu or strip. No execute() runs after the kind is set, so the
// part must still be coming in when it is checked.
TEST_P(IconRefresh, ShowsTheDevicesIconAndThePlayer) {
    const IconCase& c = GetParam();
    if (c.pad1Free) m_ui.input.connected[0] = true;
    if (!c.keyboard) m_ui.input.connected.erase(kKeys);
    ControllerIcon icon(djb2Hash("controller1"));
    icon.load();
    icon.start();
    EXPECT_EQ(icon.getPartState(), ControllerIcon::kHidden);
    icon.setControllerKind(c.kind);
    icon.setPlayerNumber(c.player);
    EXPECT_EQ(icon.getIcon(), c.icon);
    EXPECT_EQ(icon.getBundleState(), ControllerIcon::bundleState(c.player < 0 ? 0 : c.player, c.icon));
    EXPECT_EQ(icon.getPartState(), ControllerIcon::kComingIn);
    // The shown kind stays the code that was set, even for code 10, where the picture depends on
    // which devices are free.
    EXPECT_EQ(icon.getShownKind(), c.kind);
    ASSERT_NE(icon.getNumber(), nullptr);
    const char* number = icon.getNumber()->getTextView()->getText();
    EXPECT_EQ(std::string(number ? number : ""), std::string(c.number));
    icon.unload();
}

// Pads share icon 4 and differ in their number, which is the code minus 3: 4 gives "1" and 7 gives
// "4". Both key sets use icon 2. Code 10 shows pad 1 if it is free, otherwise icon 7 if the
// keyboard is, otherwise touch, icon 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IconRefresh,
    testing::Values(IconCase{"Bot", 1, 2, false, true, 5, ""}, IconCase{"Touch", 2, 1, false, true, 0, ""},
                    IconCase{"Keyboard", 3, 1, false, true, 2, ""}, IconCase{"SecondKeySet", 8, 3, false, true, 2, ""},
                    IconCase{"Pad1", 4, 2, true, true, 4, "1"}, IconCase{"Pad4", 7, 4, false, true, 4, "4"},
                    IconCase{"TouchAndKeyboard", 9, 1, false, true, 7, ""},
                    IconCase{"EveryDeviceWithPad1Free", 10, 1, true, true, 4, "1"},
                    IconCase{"EveryDeviceWithTheKeyboardFree", 10, 1, false, true, 7, ""},
                    IconCase{"EveryDeviceWithNothingFree", 10, -1, false, false, 0, ""}),
    [](const testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

// Runs an icon once round its states: hidden, coming in, shown, leaving, hidden. 200 ms are enough
// for either movement, and the number stops as soon as the leaving begins, not at its end.
TEST_F(CouchSetup, AnIconWithoutADeviceLeavesAndComesBack) {
    ControllerIcon icon(djb2Hash("controller1"));
    icon.load();
    icon.start();
    icon.setControllerKind(4);
    icon.execute(200); // came in
    EXPECT_EQ(icon.getPartState(), ControllerIcon::kShown);
    icon.setControllerKind(0);
    EXPECT_EQ(icon.getPartState(), ControllerIcon::kLeaving);
    EXPECT_TRUE(icon.getNumber()->isStopped());
    icon.execute(200);
    EXPECT_EQ(icon.getPartState(), ControllerIcon::kHidden);
    icon.setControllerKind(42); // logged, taken as none: nothing changes
    EXPECT_EQ(icon.getControllerKind(), 0);
    icon.setControllerKind(3);
    EXPECT_EQ(icon.getPartState(), ControllerIcon::kComingIn);
    icon.unload();
}

TEST_F(CouchSetup, TheStripShowsTouchKeyboardAndPadsAndAnUnpluggedPadsIconLeaves) {
    m_ui.input.connected[1] = true;
    setDevices({9, 5, 0, 0});
    menu().start();
    frame();
    ConnectedDevicesAssembly* strip = drawable().getDevices();
    ASSERT_NE(strip, nullptr);
    // A reference to the strip's own list, so the checks after each frame see its current icons.
    const std::vector<ControllerIcon*>& icons = strip->getIcons();
    ASSERT_EQ(icons.size(), 7u);
    // Codes 2, 3, 5 and 9 in increasing order; the players holding them.
    std::vector<int32_t> kinds, players;
    for (ControllerIcon* icon : icons) kinds.push_back(icon->getControllerKind()), players.push_back(icon->getPlayerNumber());
    EXPECT_EQ(kinds, (std::vector<int32_t>{2, 3, 5, 9, 0, 0, 0}));
    // A device is matched to a player by its exact code. Player 1 holds 9, so the icons of touch
    // alone and the keyboard alone show player 0, while pad code 5 shows player 2.
    EXPECT_EQ(players, (std::vector<int32_t>{0, 0, 2, 1, 0, 0, 0}));
    EXPECT_EQ(icons[3]->getBundleState(), ControllerIcon::bundleState(1, 7));
    // Pad 2 unplugged: its icon leaves.
    m_ui.input.connected.erase(1);
    frame();
    EXPECT_EQ(icons[2]->getControllerKind(), 0);
    EXPECT_EQ(icons[2]->getPartState(), ControllerIcon::kLeaving);
    // Plugged in again while that icon still leaves: the pad waits for it.
    m_ui.input.connected[1] = true;
    frame();
    EXPECT_EQ(icons[2]->getControllerKind(), 0);
    // This long frame lets the old icon finish leaving. The frame after it is enough for the pad
    // to have its icon back.
    frame({}, 200);
    frame();
    EXPECT_EQ(icons[2]->getControllerKind(), 5);
}

TEST_F(CouchSetup, ANewDeviceWaitsWhileTheFirstFreeIconIsStillMoving) {
    // Pairs a state forced on the controller part with whether a new device has to wait. States 1
    // and 3 accept one at once, and 0, 2, 4 and 6 do not.
    struct Case {
        int32_t partState;
        bool waits;
    };
    menu().start();
    ConnectedDevicesAssembly* strip = drawable().getDevices();
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}, Case{6, true}}) {
        // Clearing the icons removes the kind given in the previous case. No frame runs between
        // forcing the state and matching, so no clip can move the part on.
        for (ControllerIcon* icon : strip->getIcons()) {
            icon->clear();
            icon->getControllerPart()->setState(c.partState);
        }
        ConnectedDevicesAssembly::Presence present{};
        // The array is indexed by device code, so entry 2 makes touch the one device present. The
        // first icon then has kind 2, or 0 if it has to wait.
        present[2] = 1;
        strip->matchDevices(present);
        EXPECT_EQ(strip->getIcons()[0]->getControllerKind(), c.waits ? 0 : 2) << "part state " << c.partState;
    }
}

// --- Places ------------------------------------------------------------------------------------------

TEST(PlayerMenuSlotClips, IdleAndEndClipsFollowTheRandomValueAndWhoPlays) {
    struct Row {
        uint32_t random;
        bool local;
        const char* idle;
        const char* end;
    };
    // For generic places the rows fit a variant of random % 3, with "bis" when random / 3 is odd:
    // 11 gives 2 and 3, hence "generic 3 bis". For the local player the odd value 7 gives "bis"
    // and the even 6 does not. End clips keep the variant but have no "bis" form.
    for (const Row& r : {Row{0, false, "Menu idle generic", "Menu refold generic"},
                         Row{1, false, "Menu idle generic 2", "Menu refold generic 2"},
                         Row{2, false, "Menu idle generic 3", "Menu refold generic 3"},
                         Row{3, false, "Menu idle generic bis", "Menu refold generic"},
                         Row{4, false, "Menu idle generic 2 bis", "Menu refold generic 2"},
                         Row{11, false, "Menu idle generic 3 bis", "Menu refold generic 3"},
                         Row{6, true, "Menu idle player", "Menu refold player"},
                         Row{7, true, "Menu idle player bis", "Menu refold player"}}) {
        EXPECT_EQ(PlayerMenuSlot::idleClip(r.random, r.local), djb2Hash(r.idle)) << r.random;
        EXPECT_EQ(PlayerMenuSlot::endClip(r.random, r.local), djb2Hash(r.end)) << r.random;
    }
    // The same times, 7 ms plus 150 per place, that the launch test measures by running the menu.
    const std::array<int64_t, 4> times{7, 157, 307, 457};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(PlayerMenuSlot::endClipTimeMs(i), times[size_t(i)]);
}

// A repository of its own: a row whose places are listed slot3, slot1, slot4, and a screen layout
// that holds only its buttons (no places, no strip).
class CouchSetupOwnLayouts : public CouchSetup {
protected:
    bool shippedLayouts() const override { return false; }
    // Called from the base SetUp before the DrawableRepository is made, so the repository finds
    // this file in place of the shipped one.
    void writeRepository() override {
        // The row has three places, not four, and their names are neither in order nor without a
        // gap. The menu's set holds "BT Go" and "BT Back" alone.
        write("gfx/sprites.xml", R"(<DrawableRep><drawables>
            <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>
            <ELEMENT name="MENU_p1_bun" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="face" name="name"/></elements></ELEMENT>
            <ELEMENT name="MENU_p3_bun" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="face" name="name"/></elements></ELEMENT>
            <ELEMENT name="MENU_p4_bun" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="face" name="name"/></elements></ELEMENT>
            <ELEMENT name="row" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="MENU_p3_bun" name="slot3"/><ELEMENT ref="MENU_p1_bun" name="slot1"/><ELEMENT ref="MENU_p4_bun" name="slot4"/>
            </elements></ELEMENT>
            <ELEMENT name="MENU_LocalGameSetup_set" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="face" name="BT Go"/><ELEMENT ref="face" name="BT Back"/>
            </elements></ELEMENT>
        </drawables></DrawableRep>)");
    }
};

// Indices taken from the names slot3, slot1 and slot4 would leave a hole. They must run 0, 1, 2 so
// that getSlot(i) finds a place with index i, and an index past the end gives null.
TEST_F(CouchSetupOwnLayouts, PlacesTakeTheirIndicesInTheOrderOfCreation) {
    SetupMenuPlayerSlots row(djb2Hash("row"), nullptr);
    ASSERT_EQ(row.getSlotCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(row.getSlot(i)->getIndex(), i);
    EXPECT_EQ(row.getSlot(3), nullptr);
}

// The bots are assigned in the mapper, so the launch does not depend on places being drawn.
// place() cannot be used here, since the row is null.
TEST_F(CouchSetupOwnLayouts, ALayoutWithoutPlacesOrStripStillLaunchesWithBots) {
    setDevices({3, 0, 0, 0});
    menu().start();
    frame();
    EXPECT_EQ(drawable().getSlots(), nullptr);
    EXPECT_EQ(drawable().getDevices(), nullptr);
    menu().buttonClickFinished(drawable().getGo());
    EXPECT_EQ(devices(), (Devices{3, 1, 1, 1}));
    EXPECT_EQ(gameStarts, 1);
    // One frame of 1500 ms counts in full towards the delay, so the launch does not rely on small
    // steps.
    frame({}, 1500);
    EXPECT_TRUE(menu().isLaunchRequested());
}

} // namespace
