// The room-code screen over the shipped layouts: typing on the keypad and the keyboard, the delete
// key, the seventh key starting a new code, the look of each mode with its focus, the keypad's
// links, the host's generated code and its random source, a record shown again, the start and
// back requests, and the digits copied into the room banner.

#include "game/meta/SecretCodeMenu.h"

#include "engine/files/FileMgr.h"
#include "engine/files/ResourceRoot.h"
#include "engine/input/InputCodes.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextView.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/meta/MenuFG.h"
#include "game/meta/RoomCode.h"
#include "game/meta/RoomDigit.h"
#include "game/meta/RoomDigitButton.h"
#include "game/meta/RoomDigitLabel.h"
#include "game/meta/RoomInfoCartridge.h"
#include "game/meta/SecretCodeMenuDrawable.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include "RoomCodeTestParts.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr int32_t kKeyboard = InputDevice::kKeyboard;
constexpr int64_t kStep = 16;
using Places = std::vector<int32_t>;

using RoomCodeTest::CodeTransport;
using RoomCodeTest::KeyTexts;

// What one step of typing does.
enum class Input { Key,
                   RowKey,
                   PadKey,
                   Delete,
                   KeyboardDelete };
// One typing action. The digit is the value from 0 to 8, one less than the number of the key, and
// the two delete inputs ignore it.
struct Step {
    Input input;
    int32_t digit = 0;
};

Step key(int32_t digit) { return {Input::Key, digit}; }
Step rowKey(int32_t digit) { return {Input::RowKey, digit}; }
Step padKey(int32_t digit) { return {Input::PadKey, digit}; }
Step erase() { return {Input::Delete, 0}; }
Step keyboardErase() { return {Input::KeyboardDelete, 0}; }

// Joins the real room-code menu to a real menu foreground, whose banner repeats the typed digits,
// and to a transport double that keeps each number handed to it. Tests act either by reporting a
// finished click to the menu or by running frames with keys down. They then compare three views of
// the same code: the menu's places, the entry field and the banner. After start() the menu has no
// mode yet; resetCode() empties the field and brings it to mode 1, from where typing is tested.
class CodeScreen : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        FileMgr::setRoot(Kesto::builtResourceRoot());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        m_foreground = std::make_unique<MenuFG>(djb2Hash("MENU_FG_set"));
        // The foreground gets its transport before it loads, and it is loaded before the menu
        // below receives a pointer to it.
        m_foreground->setComMgr(&transport);
        m_foreground->load();
        m_menu = std::make_unique<SecretCodeMenu>(&transport, m_foreground.get());
        m_menu->load();
    }
    void TearDown() override {
        // The menu holds a plain pointer to the foreground, so it has to go first.
        m_menu.reset();
        m_foreground.reset();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    SecretCodeMenuDrawable& drawable() { return *m_menu->getDrawable(); }
    ButtonsNavigator& navigator() { return *drawable().getNavigator(); }
    RoomCode& bannerCode() { return *m_foreground->getRoomBanner()->getRoomCode(); }
    void connectKeyboard() { m_ui.input.connected[kKeyboard] = true; }
    // One frame with these keyboard keys down.
    void frame(const std::vector<int32_t>& keysDown = {}) {
        // Replaces the whole key state, so a key held over several frames must be named in each
        // call.
        m_ui.input.next.clear();
        for (int32_t code : keysDown) m_ui.input.next[{kKeyboard, code}] = 1.0f;
        // The input is updated before the menu runs, so that a key counts in the same frame.
        m_ui.input.update(kStep);
        m_menu->execute(kStep);
    }
    // A key pressed for one frame, then released.
    void tap(int32_t code) {
        frame({code});
        frame();
    }
    // The on-screen keys skip the input and report a finished click at once. The keyboard ones run
    // two frames, down and up, through the menu's own key handling.
    void type(const Step& step) {
        switch (step.input) {
        case Input::Key: m_menu->buttonClickFinished(drawable().getKey(step.digit)); break;
        // The codes of the digit keys follow one another, so value 0 is the "1" key and value 8
        // the "9" key; the number pad below works alike.
        case Input::RowKey: tap(SecretCodeMenu::kKeyRowOne + step.digit); break;
        case Input::PadKey: tap(SecretCodeMenu::kKeyPadOne + step.digit); break;
        case Input::Delete: m_menu->buttonClickFinished(drawable().getDeleteKey()); break;
        case Input::KeyboardDelete: tap(SecretCodeMenu::kKeyDelete); break;
        }
    }
    Places places() const { return Places(m_menu->getPlaces().begin(), m_menu->getPlaces().end()); }
    Places shownPlaces() {
        Places shown;
        for (int32_t p = 0; p < SecretCodeMenu::kPlaces; ++p) {
            // Asks the drawn digits rather than the menu. A hidden digit becomes -1, the menu's
            // own mark for an empty place, so the lists can be compared directly.
            RoomDigit* digit = drawable().getPlace(p)->getDigit();
            shown.push_back(digit->isShown() ? digit->getValue() : -1);
        }
        return shown;
    }
    Places bannerPlaces() {
        Places shown;
        for (int32_t p = 0; p < SecretCodeMenu::kPlaces; ++p) {
            RoomDigit* digit = bannerCode().getDigit(p);
            shown.push_back(digit->isShown() ? digit->getValue() : -1);
        }
        return shown;
    }
    static std::string text(MenuUtils::MyTextLabel* label) {
        // The label, its view or its text may each be null; all three read as an empty string.
        const char* t = label && label->getTextView() ? label->getTextView()->getText() : nullptr;
        return t ? t : "";
    }
    Button* focus() { return navigator().getFocus(); }

    KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    CodeTransport transport;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<MenuFG> m_foreground;
    std::unique_ptr<SecretCodeMenu> m_menu;
};

TEST_F(CodeScreen, TheLayoutGivesEveryElement) {
    EXPECT_NE(drawable().getBackground(), nullptr);
    EXPECT_NE(drawable().getHome(), nullptr);
    EXPECT_NE(drawable().getStart(), nullptr);
    EXPECT_NE(drawable().getDeleteKey(), nullptr);
    EXPECT_NE(drawable().getHelpText(), nullptr);
    EXPECT_NE(drawable().getPageTitle(), nullptr);
    EXPECT_NE(drawable().getCodeText(), nullptr);
    for (int32_t k = 0; k < SecretCodeMenuDrawable::kKeys; ++k) {
        ASSERT_NE(drawable().getKey(k), nullptr) << k;
        // Values start at 0 while keys are counted from 1: the first key holds value 0. All
        // expected codes in these tests are written as values.
        EXPECT_EQ(drawable().getKey(k)->getDigit()->getValue(), k) << "key " << k + 1 << " shows the digit " << k;
        EXPECT_TRUE(drawable().getKey(k)->getDigit()->isShown());
    }
    for (int32_t p = 0; p < SecretCodeMenuDrawable::kPlaces; ++p) {
        ASSERT_NE(drawable().getPlace(p), nullptr) << p;
        // The places are built from buttons too, but without a listener a click on one reaches
        // nobody.
        EXPECT_EQ(drawable().getPlace(p)->getListener(), nullptr) << "a place reports no click";
    }
    EXPECT_EQ(drawable().getHome()->getSoundId(), djb2Hash("onBackPressed"));
    EXPECT_EQ(drawable().getKey(0)->getSoundId(), MenuUtils::MyButton::kDefaultSoundId);
    // "BT Start" is reached through the links alone.
    const std::vector<Button*>& listed = navigator().getButtons();
    // The start button must be missing from the navigator's own list, as the links are the only
    // way to it. That leaves 1 home button, 9 keys and 1 delete key.
    EXPECT_EQ(std::set<Button*>(listed.begin(), listed.end()).count(drawable().getStart()), 0u);
    EXPECT_EQ(listed.size(), 11u) << "home, the nine keys and the delete key";
}

// --- Typing ---

struct TypingCase {
    const char* name;
    std::vector<Step> steps;
    // Six values in order, with -1 for an empty place.
    Places places;
    // 1 is an empty field, 2 a code being typed, 3 a full code, 4 the host's code on show.
    int32_t mode;
    // The number the transport holds at the end; -1 means that none was handed over.
    int64_t playerId;
    bool startEnabled;
};

class Typing : public CodeScreen, public testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, GivesTheDigitsTheModeAndTheNumber) {
    const TypingCase& c = GetParam();
    m_menu->start();
    // start() alone leaves the menu without a mode, in which the keyboard is ignored, so the field
    // is reset first.
    m_menu->resetCode();
    for (const Step& step : c.steps) type(step);
    EXPECT_EQ(places(), c.places);
    EXPECT_EQ(shownPlaces(), c.places) << "the entry field";
    EXPECT_EQ(bannerPlaces(), c.places) << "the room banner's copy";
    EXPECT_EQ(m_menu->getMode(), c.mode);
    EXPECT_EQ(transport.getPlayerId(), c.playerId);
    EXPECT_EQ(drawable().getStart()->isEnabled(), c.startEnabled);
    EXPECT_EQ(drawable().getStart()->getState(), c.startEnabled ? 1 : 0);
}

// Values 0 to 5, the keys "1" to "6". Their number, 8303, turns up in many tests below.
const std::vector<Step> kOneToSix = {key(0), key(1), key(2), key(3), key(4), key(5)};

// Takes the first list by value and extends that copy, so kOneToSix stays as it is.
std::vector<Step> then(std::vector<Step> steps, const std::vector<Step>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// The number reads the six values as base 9 digits, first place highest: 0, 1, 2, 3, 4, 5 gives
// 6561 + 2*729 + 3*81 + 4*9 + 5 = 8303, and six eights give 9^6 - 1 = 531440. It is handed over
// when the sixth place fills. Deleting or starting anew therefore leaves the old 8303 with the
// transport while the start button is already disabled. Deleting the only digit goes back to mode
// 1, not 2.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Typing,
    testing::Values(
        TypingCase{"KeysOneToSix", kOneToSix, {0, 1, 2, 3, 4, 5}, 3, 8303, true},
        TypingCase{"KeyboardRowOneToSix", {rowKey(0), rowKey(1), rowKey(2), rowKey(3), rowKey(4), rowKey(5)}, {0, 1, 2, 3, 4, 5}, 3, 8303, true},
        TypingCase{"NumberPadOneToSix", {padKey(0), padKey(1), padKey(2), padKey(3), padKey(4), padKey(5)}, {0, 1, 2, 3, 4, 5}, 3, 8303, true},
        TypingCase{"NinesGiveTheLargestNumber", {key(8), key(8), key(8), key(8), key(8), key(8)}, {8, 8, 8, 8, 8, 8}, 3, 531440, true},
        TypingCase{"FiveKeysWait", {key(0), key(1), key(2), key(3), key(4)}, {0, 1, 2, 3, 4, -1}, 2, -1, false},
        TypingCase{"SeventhKeyStartsANewCode", then(kOneToSix, {key(8)}), {8, -1, -1, -1, -1, -1}, 2, 8303, false},
        TypingCase{"DeleteAfterSixEmptiesPlaceSix", then(kOneToSix, {erase()}), {0, 1, 2, 3, 4, -1}, 2, 8303, false},
        TypingCase{"BackspaceAfterSix", then(kOneToSix, {keyboardErase()}), {0, 1, 2, 3, 4, -1}, 2, 8303, false},
        TypingCase{"DeleteThenRetype", then(kOneToSix, {erase(), key(7)}), {0, 1, 2, 3, 4, 7}, 3, 8303 - 5 + 7, true},
        TypingCase{"DeletingTheOnlyDigit", {key(3), erase()}, {-1, -1, -1, -1, -1, -1}, 1, -1, false},
        TypingCase{"DeleteOnAnEmptyField", {erase(), keyboardErase()}, {-1, -1, -1, -1, -1, -1}, 1, -1, false}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST_F(CodeScreen, TheSixthDigitHandsTheNumberOverOnce) {
    m_menu->start();
    m_menu->resetCode();
    for (const Step& step : kOneToSix) type(step);
    // The whole list is compared, so neither the reset nor any of the first five digits may hand
    // over a number.
    EXPECT_EQ(transport.ids, std::vector<int64_t>({8303}));
}

TEST_F(CodeScreen, TheSeventhKeyKeepsTheFocusedButton) {
    connectKeyboard();
    m_menu->start();
    m_menu->resetCode();
    for (const Step& step : kOneToSix) type(step);
    // Moves the focus off the start button, which took it when the code became full. Key 5 is
    // neither the button pressed next nor the one an empty field focuses, so it shows that the
    // focus is left alone.
    navigator().setFocus(drawable().getKey(4));
    type(key(8));
    EXPECT_EQ(focus(), drawable().getKey(4));
    // The cursor is the next place to fill; the new digit already stands in place 0.
    EXPECT_EQ(m_menu->getCursor(), 1);
}

TEST_F(CodeScreen, AKeyboardDigitCountsOnTheFrameItGoesDownOnly) {
    m_menu->start();
    m_menu->resetCode();
    frame({SecretCodeMenu::kKeyRowOne + 2});
    // The key is still down, so these two frames add nothing.
    frame({SecretCodeMenu::kKeyRowOne + 2});
    frame({SecretCodeMenu::kKeyRowOne + 2});
    EXPECT_EQ(places(), Places({2, -1, -1, -1, -1, -1}));
    // Releasing the key makes the next press of the same digit count again.
    frame();
    // One key from the number pad and one from the digit row, pressed in the same frame. Both are
    // taken, the lower value first.
    frame({SecretCodeMenu::kKeyPadOne + 2, SecretCodeMenu::kKeyRowOne + 4});
    EXPECT_EQ(places(), Places({2, 2, 4, -1, -1, -1})) << "both keys of one frame, in key order";
}

TEST_F(CodeScreen, TheKeyboardIsIgnoredWithoutAModeAndWhileTheHostsCodeShows) {
    m_menu->start();
    ASSERT_EQ(m_menu->getMode(), SecretCodeMenu::kModeNone);
    tap(SecretCodeMenu::kKeyRowOne);
    // Six empty places: the digit key did nothing.
    EXPECT_EQ(places(), Places(6, -1));
    SecretCodeMenu::Random random(7);
    m_menu->generateCode(random);
    // The drawn code depends on the generator, so it is kept for comparison instead of being
    // written out here.
    const Places shown = places();
    tap(SecretCodeMenu::kKeyRowOne);
    tap(SecretCodeMenu::kKeyDelete);
    EXPECT_EQ(places(), shown);
    EXPECT_EQ(m_menu->getMode(), SecretCodeMenu::kModeShown);
}

// --- Modes ---

struct ModeCase {
    const char* name;
    int32_t mode;
    int32_t startLook;
    bool startEnabled;
    bool helpVisible;
    bool keysShown;
    const char* line;
    // The focused button: -1 "BT Start", else the key.
    int32_t focusedKey;
};

class Modes : public CodeScreen, public testing::WithParamInterface<ModeCase> {
protected:
    // With "BT Home" disabled on the way (as a click leaves it) before the last mode change.
    void reach(int32_t mode) {
        // Disabling the home button shows which mode changes enable it again. For mode 1 that
        // change is the reset itself, so the button is disabled before it; for the other modes it
        // is disabled after the reset.
        if (mode == SecretCodeMenu::kModeEmpty) drawable().getHome()->setEnabled(false);
        m_menu->resetCode();
        if (mode != SecretCodeMenu::kModeEmpty) drawable().getHome()->setEnabled(false);
        // From mode 1 to 2 nothing enables the home button, so it stays disabled here. A full
        // code, reached through mode 2, enables it.
        if (mode == SecretCodeMenu::kModeTyping) type(key(4));
        if (mode == SecretCodeMenu::kModeFull) {
            for (const Step& step : kOneToSix) type(step);
        }
        if (mode == SecretCodeMenu::kModeShown) {
            SecretCodeMenu::Random random(3);
            m_menu->generateCode(random);
        }
        // ASSERT_EQ leaves just this helper on a failure, not the test that called it.
        ASSERT_EQ(m_menu->getMode(), mode);
    }
};

TEST_P(Modes, ShowTheirLookAndFocus) {
    const ModeCase& c = GetParam();
    connectKeyboard();
    m_menu->start();
    reach(c.mode);
    EXPECT_EQ(drawable().getStart()->getState(), c.startLook);
    EXPECT_EQ(drawable().getStart()->isEnabled(), c.startEnabled);
    EXPECT_EQ(drawable().getHome()->getState(), 0);
    // False only for mode 2, where the disabling done in reach() is still in force.
    EXPECT_EQ(drawable().getHome()->isEnabled(), c.mode != SecretCodeMenu::kModeTyping) << "mode 2 leaves it as it was";
    EXPECT_EQ(drawable().getHelpText()->isVisible(), c.helpVisible);
    for (int32_t k = 0; k < SecretCodeMenuDrawable::kKeys; ++k) {
        EXPECT_EQ(drawable().getKey(k)->isVisible(), c.keysShown) << k;
        EXPECT_EQ(drawable().getKey(k)->isEnabled(), c.keysShown) << k;
    }
    EXPECT_EQ(drawable().getDeleteKey()->isVisible(), c.keysShown);
    EXPECT_EQ(drawable().getDeleteKey()->isEnabled(), c.keysShown);
    // The texts double gives "?" and the key, so this checks which key was asked for, not a
    // translation.
    EXPECT_EQ(text(drawable().getCodeText()), std::string("?") + c.line);
    Button* expected = c.focusedKey < 0 ? static_cast<Button*>(drawable().getStart()) : drawable().getKey(c.focusedKey);
    // Mode 2 expects key 1 although key 5 was typed: the focus came with mode 1 and typing does
    // not move it.
    EXPECT_EQ(focus(), expected);
}

TEST_P(Modes, FocusNothingWithoutAController) {
    const ModeCase& c = GetParam();
    // The same steps without a connected keyboard or pad; no mode may set a focus by itself.
    m_menu->start();
    reach(c.mode);
    EXPECT_EQ(focus(), nullptr);
}

TEST_P(Modes, AreShownAgainByTheNextStart) {
    const ModeCase& c = GetParam();
    connectKeyboard();
    m_menu->start();
    reach(c.mode);
    // stop() keeps the code and its mode, so the next start() has to bring back the same look
    // without a reset.
    m_menu->stop();
    EXPECT_FALSE(m_menu->m_backRequested);
    m_menu->start();
    EXPECT_EQ(m_menu->getMode(), c.mode);
    EXPECT_EQ(drawable().getStart()->isEnabled(), c.startEnabled);
    EXPECT_EQ(drawable().getKey(0)->isVisible(), c.keysShown);
}

// The start button is enabled in modes 3 and 4 only, and there it has the focus. Only the host's
// code hides the keypad and shows the help text.
INSTANTIATE_TEST_SUITE_P(
    Table, Modes,
    testing::Values(ModeCase{"EmptyField", 1, 0, false, false, true, "STR_UI_DIGITFIELD_DESC", 0},
                    ModeCase{"Typing", 2, 0, false, false, true, "STR_UI_DIGITFIELD_DESC", 0},
                    ModeCase{"SixDigits", 3, 1, true, false, true, "STR_UI_DIGITFIELD_DESC", -1},
                    ModeCase{"HostsCode", 4, 1, true, true, false, "STR_UI_STATUS_PARTYCODE", -1}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(CodeScreen, AControllerArrivingFocusesByModeAndLeavingClearsTheFocus) {
    m_menu->start();
    m_menu->resetCode();
    EXPECT_EQ(focus(), nullptr);
    m_ui.input.connected[0] = true;
    // Polling the devices is enough to move the focus; no frame of the menu runs in this test.
    m_ui.input.pollDevices();
    EXPECT_EQ(focus(), drawable().getKey(0));
    for (const Step& step : kOneToSix) type(step);
    // The focus moves to the start button as soon as the sixth digit makes it usable.
    EXPECT_EQ(focus(), drawable().getStart());
    m_ui.input.connected.clear();
    m_ui.input.pollDevices();
    EXPECT_EQ(focus(), nullptr);
    m_ui.input.connected[0] = true;
    m_ui.input.pollDevices();
    // The code is still full, so a returning pad gets the start button and not key 1.
    EXPECT_EQ(focus(), drawable().getStart());
}

// --- The keypad's links ---

struct LinkCase {
    const char* from;
    int32_t direction;
    const char* to;
};

class Links : public CodeScreen, public testing::WithParamInterface<LinkCase> {
protected:
    Button* named(const std::string& name) {
        if (name == "home") return drawable().getHome();
        if (name == "start") return drawable().getStart();
        if (name == "delete") return drawable().getDeleteKey();
        // Other names are the key numbers "1" to "9", one above the index; stoi throws on anything
        // else.
        return drawable().getKey(std::stoi(name) - 1);
    }
};

int32_t keyOf(int32_t direction) {
    switch (direction) {
    case NavLeft: return InputCode::kKeyLeft;
    case NavRight: return InputCode::kKeyRight;
    case NavUp: return InputCode::kKeyUp;
    default: return InputCode::kKeyDown;
    }
}

// With six digits typed every button can take the focus; each move follows the first link made in
// its direction.
TEST_P(Links, MoveTheFocus) {
    const LinkCase& c = GetParam();
    connectKeyboard();
    m_menu->start();
    m_menu->resetCode();
    for (const Step& step : kOneToSix) type(step);
    // Set directly, so each link is tested by itself and not as the end of a longer walk.
    navigator().setFocus(named(c.from));
    // Only the arrow key is down, and only the navigator runs below, so the menu does nothing with
    // the key.
    m_ui.input.next = {{{kKeyboard, keyOf(c.direction)}, 1.0f}};
    m_ui.input.update(kStep);
    navigator().execute(kStep);
    EXPECT_EQ(focus(), named(c.to));
}

const char* directionName(int32_t direction) {
    switch (direction) {
    case NavLeft: return "Left";
    case NavRight: return "Right";
    case NavUp: return "Up";
    default: return "Down";
    }
}

// The keys lie in rows of three, with delete to the right of 3 and 6 and start to the right of 9.
// Home is reached by going up from the top row, left from the first column and down from the
// bottom row. Some ways do not lead back: 6 goes right to delete, but delete goes left to 3.
INSTANTIATE_TEST_SUITE_P(
    Keypad, Links,
    testing::Values(LinkCase{"home", NavRight, "1"}, LinkCase{"home", NavDown, "1"}, LinkCase{"start", NavUp, "delete"},
                    LinkCase{"delete", NavDown, "start"}, LinkCase{"start", NavLeft, "9"}, LinkCase{"9", NavRight, "start"},
                    LinkCase{"delete", NavLeft, "3"}, LinkCase{"3", NavRight, "delete"}, LinkCase{"1", NavUp, "home"},
                    LinkCase{"2", NavUp, "home"}, LinkCase{"3", NavUp, "home"}, LinkCase{"delete", NavUp, "home"},
                    LinkCase{"1", NavRight, "2"}, LinkCase{"2", NavLeft, "1"}, LinkCase{"1", NavLeft, "home"},
                    LinkCase{"4", NavLeft, "home"}, LinkCase{"7", NavLeft, "home"}, LinkCase{"2", NavRight, "3"},
                    LinkCase{"3", NavLeft, "2"}, LinkCase{"6", NavRight, "delete"}, LinkCase{"4", NavUp, "1"},
                    LinkCase{"1", NavDown, "4"}, LinkCase{"4", NavRight, "5"}, LinkCase{"5", NavLeft, "4"},
                    LinkCase{"5", NavUp, "2"}, LinkCase{"2", NavDown, "5"}, LinkCase{"5", NavRight, "6"},
                    LinkCase{"6", NavLeft, "5"}, LinkCase{"6", NavUp, "3"}, LinkCase{"3", NavDown, "6"},
                    LinkCase{"7", NavUp, "4"}, LinkCase{"4", NavDown, "7"}, LinkCase{"7", NavRight, "8"},
                    LinkCase{"8", NavLeft, "7"}, LinkCase{"8", NavUp, "5"}, LinkCase{"5", NavDown, "8"},
                    LinkCase{"8", NavRight, "9"}, LinkCase{"9", NavLeft, "8"}, LinkCase{"9", NavUp, "6"},
                    LinkCase{"6", NavDown, "9"}, LinkCase{"7", NavDown, "home"}, LinkCase{"8", NavDown, "home"},
                    LinkCase{"9", NavDown, "home"}),
    [](const testing::TestParamInfo<LinkCase>& info) {
        // Joins the parts into a name such as "homeRightTo1", since test names may hold only
        // letters, digits and underscores.
        return std::string(info.param.from) + directionName(info.param.direction) + "To" + info.param.to;
    });

// --- Codes ---

TEST_F(CodeScreen, AGeneratedCodeIsSixDigitsShownWithTheKeypadHidden) {
    m_menu->start();
    SecretCodeMenu::Random random(11);
    m_menu->generateCode(random);
    EXPECT_EQ(m_menu->getMode(), SecretCodeMenu::kModeShown);
    // Nine keys give the values 0 to 8, so a 9 could not have been typed by a guest and would
    // break the base 9 number.
    for (int32_t digit : places()) {
        EXPECT_GE(digit, 0);
        EXPECT_LE(digit, 8);
    }
    // No start click is needed for this: generating the code hands its number over.
    EXPECT_EQ(transport.getPlayerId(), m_menu->getCodeNumber()) << "handed to the transport";
    RoomCodeRecord record;
    m_menu->readCode(record);
    EXPECT_EQ(record.count, 6);
}

TEST_F(CodeScreen, GeneratorsSeededApartGiveDifferentCodes) {
    // Fixed seeds make this first pair give the same two codes at each run.
    SecretCodeMenu::Random first(1), second(2);
    m_menu->generateCode(first);
    const int64_t a = m_menu->getCodeNumber();
    m_menu->generateCode(second);
    EXPECT_NE(m_menu->getCodeNumber(), a);
    // Two generators seeded from the system's entropy, as two runs of the program are.
    SecretCodeMenu::Random runA = SecretCodeMenu::makeRandom(), runB = SecretCodeMenu::makeRandom();
    m_menu->generateCode(runA);
    const int64_t b = m_menu->getCodeNumber();
    m_menu->generateCode(runB);
    EXPECT_NE(m_menu->getCodeNumber(), b);
}

TEST_F(CodeScreen, ARecordOfFourDigitsShowsFourInModeTwo) {
    m_menu->start();
    // Fills the field first, so the record has to replace six digits and empty the last two
    // places.
    for (const Step& step : kOneToSix) type(step);
    RoomCodeRecord record;
    // Unused places hold -1, and count says how many places from the front are filled.
    record.digits = {7, 6, 5, 4, -1, -1};
    record.count = 4;
    m_menu->showCode(record);
    EXPECT_EQ(places(), Places({7, 6, 5, 4, -1, -1}));
    EXPECT_EQ(m_menu->getMode(), SecretCodeMenu::kModeTyping);
    // Typing would go on at the fifth place, as if the four digits had been typed.
    EXPECT_EQ(m_menu->getCursor(), 4);
    RoomCodeRecord back;
    m_menu->readCode(back);
    // Reading the code back gives the same record, so a code can be stored and shown again without
    // loss.
    EXPECT_EQ(back.digits, record.digits);
    EXPECT_EQ(back.count, 4);
    m_menu->resetCode();
    EXPECT_EQ(places(), Places(6, -1));
    EXPECT_EQ(m_menu->getMode(), SecretCodeMenu::kModeEmpty);
}

TEST_F(CodeScreen, StartHandsTheNumberOverAndAsksToStart) {
    m_menu->start();
    m_menu->resetCode();
    for (const Step& step : kOneToSix) type(step);
    // Wipes the number handed over by the sixth digit, so the 8303 below can only come from the
    // start click.
    transport.setPlayerId(-1);
    m_menu->buttonClickFinished(drawable().getStart());
    EXPECT_TRUE(m_menu->m_startRequested);
    EXPECT_FALSE(m_menu->m_backRequested);
    EXPECT_EQ(transport.getPlayerId(), 8303);
    // Both buttons are disabled by the click, so a second request cannot follow from them.
    EXPECT_FALSE(drawable().getStart()->isEnabled());
    EXPECT_FALSE(drawable().getHome()->isEnabled());
    // stop() clears the request, or the next start() would begin with an old one.
    m_menu->stop();
    EXPECT_FALSE(m_menu->m_startRequested);
}

struct BackCase {
    const char* name;
    // When true, the click is reported directly and the device and code are not used.
    bool click;
    int32_t device;
    int32_t code;
};

class Back : public CodeScreen, public testing::WithParamInterface<BackCase> {};

TEST_P(Back, AsksToGoBack) {
    const BackCase& c = GetParam();
    m_menu->start();
    m_menu->resetCode();
    type(key(2));
    if (c.click) {
        m_menu->buttonClickFinished(drawable().getHome());
    } else {
        // The press goes in by hand because frame() knows only the keyboard, while one case uses
        // the pad, device 0.
        m_ui.input.next = {{{c.device, c.code}, 1.0f}};
        m_ui.input.update(kStep);
        m_menu->execute(kStep);
        // Going back waits for the release; the frame below, with nothing down, supplies it.
        EXPECT_FALSE(m_menu->m_backRequested) << "on the release";
        frame();
        // Exactly one sound: the key or pad button plays the back sound once, and the digit typed
        // earlier played none as its click was reported directly.
        EXPECT_EQ(audio.played, std::vector<uint32_t>({djb2Hash("onBackPressed")}));
    }
    EXPECT_TRUE(m_menu->m_backRequested);
    EXPECT_FALSE(m_menu->m_startRequested);
    EXPECT_FALSE(drawable().getHome()->isEnabled());
    EXPECT_EQ(places(), Places({2, -1, -1, -1, -1, -1})) << "the typed digits stay";
}

INSTANTIATE_TEST_SUITE_P(Inputs, Back,
                         testing::Values(BackCase{"HomeButton", true, 0, 0},
                                         BackCase{"Escape", false, kKeyboard, InputCode::kKeyEsc},
                                         BackCase{"PadB", false, 0, InputCode::kCircle}),
                         [](const testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

TEST_F(CodeScreen, NoBackWhileHomeIsDisabled) {
    m_menu->start();
    m_menu->resetCode();
    // The keyboard's way back depends on the home button: while that is disabled, Escape makes no
    // request.
    drawable().getHome()->setEnabled(false);
    tap(InputCode::kKeyEsc);
    EXPECT_FALSE(m_menu->m_backRequested);
}

TEST_F(CodeScreen, TheStartShowsTheFieldOnTheBannerAgain) {
    m_menu->start();
    m_menu->resetCode();
    type(key(1));
    type(key(2));
    // Puts a different code on the banner behind the menu's back: 8303 shows as 0, 1, 2, 3, 4, 5.
    bannerCode().setValue(8303);
    m_menu->stop();
    m_menu->start();
    // The menu's own two digits win, and the four other places are emptied again.
    EXPECT_EQ(bannerPlaces(), Places({1, 2, -1, -1, -1, -1}));
}

} // namespace
