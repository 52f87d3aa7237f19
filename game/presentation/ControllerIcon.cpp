/*
 * Drives a device icon from two inputs, a device code and a player number. The setters store a
 * changed value and call refresh, which turns the code into an icon number and sets the frame, the
 * bundle and the pad digit to match. The three parts are created on request in createElement and
 * may be absent, so their uses are guarded by null checks. The stored code outlives stop, so a
 * later start shows the same device again.
 */
#include "game/presentation/ControllerIcon.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/sprites/Drawable.h"
#include "engine/ui/TextLabel.h"
#include "game/characters/input/BrovaInputMapper.h"

#include <string>

using namespace Kesto;

namespace {

constexpr uint32_t kControllerElement = djb2Hash("controller");
constexpr uint32_t kBundleElement = djb2Hash("device_bundle");
constexpr uint32_t kNumberElement = djb2Hash("number");
constexpr uint32_t kDefaultPartHash = djb2Hash(ControllerIcon::kDefaultPart);
constexpr uint32_t kBundleHash = djb2Hash(ControllerIcon::kBundle);
constexpr uint32_t kNumberFont = djb2Hash("LUCKIEST_GUY_LIGHT_FONT");
constexpr int32_t kPadIcon = 4;
constexpr int32_t kFitBox = 2;
constexpr uint32_t kCentred = 4 | 8;

void registerNames() {
    registerHashedName(kControllerElement, "controller");
    registerHashedName(kBundleElement, "device_bundle");
    registerHashedName(kNumberElement, "number");
    registerHashedName(kDefaultPartHash, ControllerIcon::kDefaultPart);
    registerHashedName(kBundleHash, ControllerIcon::kBundle);
}

// Pad 1, or the keyboard, that nobody holds (for the online player's every device).
bool isFree(PlayerDeviceKind kind) {
    // Without a mapper nothing counts as free, so code 10 then gets icon 0.
    const BrovaInputMapper* mapper = BrovaInputMapper::getInstance();
    return mapper && mapper->canUseDevice(kind);
}

} // namespace

// The part hash is stored before setDrawable is called, since createElement needs it to build the
// frame.
ControllerIcon::ControllerIcon(uint32_t layoutHash, uint32_t partHash) : m_layoutHash(layoutHash), m_partHash(partHash) {
    registerNames();
    setDrawable(layoutHash);
}

ControllerIcon::ControllerIcon(uint32_t layoutHash) : ControllerIcon(layoutHash, kDefaultPartHash) {}

// Each part is built once: a second element of the same name, in the layout or in the frame,
// leaves out untouched.
void ControllerIcon::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    (void)drawable;
    if (elementNameHash == kControllerElement && !m_controller) {
        // Built by this icon: the part's own "device_bundle" and "number" come here too.
        m_controller = createDrawableView(m_partHash, this);
        out = m_controller;
    } else if (elementNameHash == kBundleElement && !m_bundle) {
        m_bundle = new DynamicDrawableView();
        m_bundle->setDrawable(kBundleHash);
        out = m_bundle;
    } else if (elementNameHash == kNumberElement && !m_number) {
        m_number = new TextLabel(elementNameHash, kNumberFont, nullptr);
        m_number->setTextLayout(kFitBox, 60, 60.0f, 60.0f, 0.0f, 0.0f);
        m_number->setTextFlags(kCentred);
        out = m_number;
    }
}

int32_t ControllerIcon::checkedDeviceCode(int32_t deviceCode, const char* caller) {
    if (isDeviceCode(deviceCode)) return deviceCode;
    printText("[menus] %s: device code %d is none of the input mapper's (0 to 10); taken as no device\n",
              caller ? caller : "?", deviceCode);
    return 0;
}

int32_t ControllerIcon::iconForDevice(int32_t deviceCode) {
    switch (deviceCode) {
    case 0: return -1;
    case 1: return 5;
    case 3:
    case 8: return 2;
    case 4:
    case 5:
    case 6:
    case 7: return kPadIcon;
    case 9: return 7;
    case 10:
        // Asked of the mapper on each call, so the icon of code 10 can change while the code stays
        // the same, and getIcon may differ from what refresh last drew.
        if (isFree(PlayerDeviceKind::PAD0)) return kPadIcon;
        return isFree(PlayerDeviceKind::K1) ? 7 : 0;
    default: return isDeviceCode(deviceCode) ? 0 : -1;
    }
}

int32_t ControllerIcon::getPartState() const { return m_controller ? m_controller->getState() : kHidden; }

int32_t ControllerIcon::getBundleState() const { return m_bundle ? m_bundle->getState() : -1; }

void ControllerIcon::setPartState(int32_t state) {
    if (m_controller) m_controller->setState(state);
}

void ControllerIcon::start() {
    DynamicDrawableView::start();
    m_shownKind = 0;
    if (m_controllerKind != 0) {
        refresh();
        return;
    }
    if (m_number) m_number->stopNow();
    setPartState(kHidden);
}

void ControllerIcon::stop() {
    DynamicDrawableView::stop();
    if (m_number) m_number->stopNow();
    setPartState(kHidden);
}

void ControllerIcon::hide() {
    if (m_number) m_number->stopNow();
    setPartState(kHidden);
}

void ControllerIcon::setVisible(bool visible) {
    (void)visible;
    GameElement::setVisible(true);
    if (m_number) m_number->start();
    setPartState(kShown);
}

void ControllerIcon::setPlayerNumber(int32_t number) {
    if (number == -1) number = 0;
    if (number == m_playerNumber) return;
    m_playerNumber = number;
    refresh();
}

void ControllerIcon::setControllerKind(int32_t deviceCode) {
    // Checked before the comparison, so a bad code on an icon without a device is no change.
    deviceCode = checkedDeviceCode(deviceCode, "ControllerIcon::setControllerKind");
    if (deviceCode == m_controllerKind) return;
    m_controllerKind = deviceCode;
    // Codes 4 to 7 become pads 1 to 4, so 6 gives 3. Codes other than these and 10 keep the old
    // number, which refresh prints only with a pad icon.
    if (deviceCode >= 4 && deviceCode <= 7) m_padNumber = deviceCode - 3;
    else if (deviceCode == 10) m_padNumber = 1;
    refresh();
}

void ControllerIcon::clear() {
    // As the kind becomes 0 too, a following setControllerKind(0) returns early; a frame still on
    // show needs a call to refresh to leave.
    m_shownKind = 0;
    m_controllerKind = 0;
}

void ControllerIcon::refresh() {
    const int32_t icon = iconForDevice(m_controllerKind);
    const int32_t part = getPartState();
    // A frame already leaving counts as gone: a new device brings it in again, and losing the
    // device does not restart the leaving.
    const bool away = part == kLeaving || part == kHidden;
    if (icon >= 0) {
        // The frame first: the parts inside it restart with it.
        if (away) {
            if (m_number) m_number->start();
            // This getState is the icon's own state, not the part's.
            if (getState() != kShown) setPartState(kComingIn);
        }
        // Player 2 on a pad gives state 2 + 5 * 4 = 22.
        if (m_bundle) m_bundle->setState(bundleState(m_playerNumber, icon));
        if (m_number) {
            const std::string digit = icon == kPadIcon ? std::to_string(m_padNumber) : std::string();
            m_number->setText(digit.empty() ? nullptr : digit.c_str());
        }
    } else if (!away) {
        if (getState() != kHidden) setPartState(kLeaving);
        if (m_number) {
            m_number->setText(nullptr);
            m_number->stopNow();
        }
    }
    m_shownKind = m_controllerKind;
}
