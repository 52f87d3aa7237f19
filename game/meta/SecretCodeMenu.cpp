/*
 * Keeps a six-place code under a cursor and drives the screen that types or shows it. Clicks and
 * polled keys both end in addDigit or removeDigit, which write a place, copy the code to the
 * banner and let setMode decide which buttons are usable, where the focus sits and how the
 * navigation is linked. A generated or replayed code takes the same path, so its sixth digit also
 * hands the number to the transport. The cursor is at 0 both with an empty field and with a full
 * one; m_mode tells the two apart.
 */
#include "game/meta/SecretCodeMenu.h"

#include "engine/graphics/Graphic.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/menus/MenuInput.h"
#include "game/meta/MenuFG.h"
#include "game/meta/RoomCode.h"
#include "game/meta/RoomDigit.h"
#include "game/meta/RoomDigitButton.h"
#include "game/meta/RoomDigitLabel.h"
#include "game/meta/RoomInfoCartridge.h"
#include "game/meta/SecretCodeMenuDrawable.h"
#include "game/online/ComMgr.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

constexpr int32_t kKeyCount = SecretCodeMenuDrawable::kKeys;

bool keyWentDown(InputMgr& input, int32_t code) {
    return input.isButtonDown(InputDevice::kKeyboard, code) && !input.wasButtonDown(InputDevice::kKeyboard, code);
}

// This run's generator: seeded once, from the system's entropy, the first time a code is drawn.
SecretCodeMenu::Random& runRandom() {
    static SecretCodeMenu::Random random = SecretCodeMenu::makeRandom();
    return random;
}

} // namespace

SecretCodeMenu::SecretCodeMenu(ComMgr* transport, MenuFG* foreground)
    : MetaMenu("SecretCodeMenu"), m_transport(transport), m_foreground(foreground),
      m_drawable(std::make_unique<SecretCodeMenuDrawable>(this)) {
    m_places.fill(RoomCodeRecord::kEmpty);
    ButtonsNavigator* navigator = m_drawable->getNavigator();
    if (m_drawable->getHome()) navigator->addButton(m_drawable->getHome());
    for (int32_t k = 0; k < kKeyCount; ++k) {
        if (Button* key = m_drawable->getKey(k)) navigator->addButton(key);
    }
    clearPlaces();
    if (m_drawable->getDeleteKey()) navigator->addButton(m_drawable->getDeleteKey());
}

// Listening ends before the drawable goes, since onControllerConnection reaches through
// m_drawable. The destructor is defined here, where SecretCodeMenuDrawable is a complete type, as
// unique_ptr needs to delete it.
SecretCodeMenu::~SecretCodeMenu() {
    listen(false);
    m_drawable.reset();
}

void SecretCodeMenu::listen(bool on) {
    InputMgr* input = InputMgr::getSingleton();
    // Removed first in either case, so a second listen(true) does not register this screen twice.
    if (input) input->removeListener(this);
    m_listening = on && input;
    if (m_listening) input->addListener(this);
}

// --- The code ---

SecretCodeMenu::Random SecretCodeMenu::makeRandom() {
    std::random_device entropy;
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
    return Random(seed);
}

void SecretCodeMenu::generateCode() { generateCode(runRandom()); }

void SecretCodeMenu::generateCode(Random& random) {
    std::uniform_int_distribution<int32_t> digit(0, RoomCodeRecord::kBase - 1);
    // From cursor 0, six calls bring the cursor round to 0 again. The sixth has already given the
    // number to the transport, so only the change from full to shown is left to do.
    for (int32_t i = 0; i < kPlaces; ++i) addDigit(digit(random));
    setMode(kModeShown);
}

void SecretCodeMenu::showCode(const RoomCodeRecord& code) {
    m_cursor = 0;
    clearPlaces();
    setMode(kModeEmpty);
    // A count above six is cut to six, which keeps the index inside the record. A full record ends
    // in mode 3, with its number handed to the transport if there is one, as if it had been typed.
    const int32_t count = code.count < kPlaces ? code.count : kPlaces;
    for (int32_t i = 0; i < count; ++i) addDigit(code.digits[static_cast<size_t>(i)]);
}

void SecretCodeMenu::readCode(RoomCodeRecord& code) const {
    code.digits = m_places;
    code.count = 0;
    for (int8_t digit : m_places) {
        if (digit >= 0) ++code.count;
    }
}

void SecretCodeMenu::resetCode() {
    m_cursor = 0;
    clearPlaces();
    setMode(kModeEmpty);
}

void SecretCodeMenu::showPlace(int32_t place, int32_t value) {
    m_places[static_cast<size_t>(place)] = static_cast<int8_t>(value < 0 ? RoomCodeRecord::kEmpty : value);
    if (RoomDigitLabel* label = m_drawable->getPlace(place)) label->getDigit()->show(value);
}

void SecretCodeMenu::clearPlaces() {
    for (int32_t place = 0; place < kPlaces; ++place) showPlace(place, RoomCodeRecord::kEmpty);
}

void SecretCodeMenu::addDigit(int32_t value) {
    ButtonsNavigator* navigator = m_drawable->getNavigator();
    if (m_cursor == 0) {
        // A new code begins: the focus stays where it was.
        Button* focused = navigator->getFocus();
        clearPlaces();
        setMode(kModeEmpty);
        // setMode may have put the focus on the first key, so the button focused before gets it
        // back.
        navigator->setFocus(focused);
    }
    showPlace(m_cursor, value);
    // Places run from 0 to 5: after place 4 the cursor is 5, after place 5 it wraps to 0, and that
    // wrap is the sign that the code is complete.
    m_cursor = (m_cursor + 1) % kPlaces;
    mirrorToBanner();
    if (m_cursor != 0) {
        setMode(kModeTyping);
        return;
    }
    if (m_transport) m_transport->setPlayerId(getCodeNumber());
    setMode(kModeFull);
}

void SecretCodeMenu::removeDigit() {
    if (m_mode == kModeFull) {
        // The cursor wrapped to 0 with the sixth digit, so the last one sits at place 5.
        m_cursor = kPlaces - 1;
        showPlace(m_cursor, RoomCodeRecord::kEmpty);
        mirrorToBanner();
        setMode(kModeTyping);
    } else if (m_mode == kModeTyping) {
        // The cursor names the next free place, so it steps back first: with three digits typed it
        // goes from 3 to 2 and empties place 2. Reaching 0 means the field is empty again.
        m_cursor = m_cursor > 0 ? m_cursor - 1 : 0;
        showPlace(m_cursor, RoomCodeRecord::kEmpty);
        mirrorToBanner();
        if (m_cursor == 0) setMode(kModeEmpty);
    }
}

void SecretCodeMenu::mirrorToBanner() {
    RoomInfoCartridge* banner = m_foreground ? m_foreground->getRoomBanner() : nullptr;
    RoomCode* code = banner ? banner->getRoomCode() : nullptr;
    if (!code) return;
    for (int32_t place = 0; place < kPlaces; ++place) code->setDigit(place, m_places[static_cast<size_t>(place)]);
}

// --- Modes, focus and links ---

void SecretCodeMenu::showKeypad(bool shown) {
    for (int32_t k = 0; k < kKeyCount; ++k) {
        if (Button* key = m_drawable->getKey(k)) {
            key->setVisible(shown);
            key->setEnabled(shown);
        }
    }
    if (Button* erase = m_drawable->getDeleteKey()) {
        erase->setVisible(shown);
        erase->setEnabled(shown);
    }
}

void SecretCodeMenu::setMode(int32_t mode) {
    // Nothing is redone for the mode already set; start() sets m_mode to 0 first to get past this
    // test.
    if (mode == m_mode) return;
    MenuUtils::MyButton* start = m_drawable->getStart();
    MenuUtils::MyButton* home = m_drawable->getHome();
    MenuUtils::MyTextLabel* help = m_drawable->getHelpText();
    MenuUtils::MyTextLabel* line = m_drawable->getCodeText();
    if (mode >= kModeEmpty && mode <= kModeShown) {
        // Start is usable in modes 3 and 4. Home is enabled in modes 1, 3 and 4 and left as it was
        // in mode 2.
        const bool full = mode >= kModeFull;
        if (start) {
            start->setState(full ? 1 : 0);
            start->setEnabled(full);
        }
        if (home && mode != kModeTyping) {
            home->setState(0);
            home->setEnabled(true);
        }
        if (help) help->setVisible(mode == kModeShown);
        showKeypad(mode != kModeShown);
        if (line) line->setTextKey(mode == kModeShown ? "STR_UI_STATUS_PARTYCODE" : "STR_UI_DIGITFIELD_DESC");
    }
    // Stored before the calls below, since updateFocus chooses by m_mode. The old links are
    // cleared here because linkNavigation only adds.
    m_mode = mode;
    m_drawable->getNavigator()->clearLinks();
    updateFocus(isAnyDeviceConnected());
    linkNavigation();
}

void SecretCodeMenu::updateFocus(bool controllerConnected) {
    ButtonsNavigator* navigator = m_drawable->getNavigator();
    if (!controllerConnected) {
        navigator->setFocus(nullptr);
        return;
    }
    Button* firstKey = m_drawable->getKey(0);
    switch (m_mode) {
    case kModeNone:
    case kModeTyping:
        if (!navigator->getFocus()) navigator->setFocus(firstKey);
        break;
    case kModeEmpty: navigator->setFocus(firstKey); break;
    case kModeFull:
    case kModeShown: navigator->setFocus(m_drawable->getStart()); break;
    default: break;
    }
}

void SecretCodeMenu::linkNavigation() {
    ButtonsNavigator& nav = *m_drawable->getNavigator();
    Button* home = m_drawable->getHome();
    Button* start = m_drawable->getStart();
    Button* erase = m_drawable->getDeleteKey();
    Button* key[kKeyCount + 1] = {nullptr};
    for (int32_t k = 0; k < kKeyCount; ++k) key[k + 1] = m_drawable->getKey(k);
    // All or nothing: one absent button leaves the keypad without links.
    if (!home || !start || !erase) return;
    for (int32_t k = 1; k <= kKeyCount; ++k) {
        if (!key[k]) return;
    }
    nav.addLink(home, NavRight, key[1]);
    nav.addLink(home, NavDown, key[1]);
    nav.addLinkPair(start, NavUp, erase);
    nav.addLinkPair(start, NavLeft, key[9]);
    nav.addLinkPair(erase, NavLeft, key[3]);
    for (Button* top : {key[1], key[2], key[3], erase}) nav.addLink(top, NavUp, home);
    nav.addLinkPair(key[1], NavRight, key[2]);
    for (Button* left : {key[1], key[4], key[7]}) nav.addLink(left, NavLeft, home);
    nav.addLinkPair(key[2], NavRight, key[3]);
    for (Button* right : {key[3], key[6], key[9]}) nav.addLink(right, NavRight, erase);
    // The rows below the top one: each key up to the key above it and right to its neighbour.
    for (int32_t k = 4; k <= kKeyCount; ++k) {
        // Key 5 is linked up to 2 and right to 6, while key 6 ends its row. The test on k % 3 also
        // keeps key 9 from reading key[10], past the array's end.
        nav.addLinkPair(key[k], NavUp, key[k - 3]);
        if (k % 3 != 0) nav.addLinkPair(key[k], NavRight, key[k + 1]);
    }
    for (Button* bottom : {key[7], key[8], key[9]}) nav.addLink(bottom, NavDown, home);
}

// --- The screen ---

void SecretCodeMenu::load() {
    MetaMenu::load();
    // Off the main thread the load waits for the next start.
    if (!m_loadState.beginLoad()) return;
    m_drawable->load();
    m_drawable->getNavigator()->clearLinks();
    updateFocus(isAnyDeviceConnected());
    linkNavigation();
}

void SecretCodeMenu::unload() {
    if (m_loadState.beginUnload()) m_drawable->unload();
    MetaMenu::unload();
}

void SecretCodeMenu::start() {
    if (m_loadState.isDeferred()) load();
    mirrorToBanner();
    m_drawable->start();
    MetaMenu::start();
    listen(true);
    // The screen shows again the mode it had.
    const int32_t mode = m_mode;
    // The drawable's start has enabled both Start and Home, so the look must be applied again;
    // mode 0 here makes setMode see a change. If the saved mode is itself 0, setMode returns at
    // once, and the focus and links come from the calls just below.
    m_mode = kModeNone;
    ButtonsNavigator* navigator = m_drawable->getNavigator();
    navigator->setFocus(nullptr);
    navigator->clearLinks();
    updateFocus(isAnyDeviceConnected());
    linkNavigation();
    setMode(mode);
}

void SecretCodeMenu::stop() {
    listen(false);
    m_drawable->stop();
    MetaMenu::stop();
}

bool SecretCodeMenu::isStopped() { return m_drawable->isStopped(); }

int32_t SecretCodeMenu::execute(int64_t dt) {
    if (!isActive()) return -1;
    MenuUtils::MyButton* home = m_drawable->getHome();
    // The back input counts only while Home is enabled, and taking it disables Home, so it is not
    // taken again while Home stays disabled.
    if (!m_drawable->isStopped() && home && home->isEnabled() && MenuUtils::takeBackInput(home)) {
        m_drawable->setButtonsEnabled(false);
        m_backRequested = true;
    }
    pollKeyboard();
    m_drawable->execute(dt);
    return MetaMenu::execute(dt);
}

void SecretCodeMenu::pollKeyboard() {
    if (m_mode == kModeNone || m_mode == kModeShown) return;
    InputMgr* input = InputMgr::getSingleton();
    if (!input) return;
    for (int32_t i = 0; i < kKeyCount; ++i) {
        // The value added is the index, not the figure on the key: "1" in the row (code 56) or on
        // the pad (77) adds 0, and code 58 adds 2, as the keypad's third key does. Both going down
        // together add one digit.
        if (keyWentDown(*input, kKeyRowOne + i) || keyWentDown(*input, kKeyPadOne + i)) addDigit(i);
    }
    if (keyWentDown(*input, kKeyDelete)) removeDigit();
}

void SecretCodeMenu::paint(Graphic* graphic) {
    if (!graphic || !isVisible()) return;
    ScopedGraphicRedirect redirect(&graphic);
    m_drawable->paint(graphic);
}

void SecretCodeMenu::buttonClickFinished(Button* button) {
    if (!button) return;
    if (button == m_drawable->getHome()) {
        m_drawable->setButtonsEnabled(false);
        m_backRequested = true;
        return;
    }
    if (button == m_drawable->getStart()) {
        // Sent again on the way out, which also covers a transport set after the sixth digit was
        // typed.
        if (m_transport) m_transport->setPlayerId(getCodeNumber());
        m_drawable->setButtonsEnabled(false);
        m_startRequested = true;
        return;
    }
    if (button == m_drawable->getDeleteKey()) {
        removeDigit();
        return;
    }
    for (int32_t k = 0; k < kKeyCount; ++k) {
        if (button == m_drawable->getKey(k)) {
            addDigit(k);
            return;
        }
    }
}

void SecretCodeMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    ButtonsNavigator* navigator = m_drawable->getNavigator();
    if (!connected) {
        // The focus is dropped when the last device goes; while another is still connected it
        // stays.
        if (!isAnyDeviceConnected()) navigator->setFocus(nullptr);
        return;
    }
    if (navigator->getFocus()) return;
    navigator->setFocus(m_mode == kModeFull || m_mode == kModeShown ? static_cast<Button*>(m_drawable->getStart())
                                                                    : m_drawable->getKey(0));
}
