/*
 * Shows the present input devices by handing their codes to a fixed set of icons. Setting the
 * layout creates the label and the icons through createElement, start empties the icons, and each
 * execute runs the layout and then one matching step. The kind stored in an icon is the record of
 * what it shows, with 0 marking it free.
 */
#include "game/meta/ConnectedDevicesAssembly.h"

#include "engine/core/hash/HashedName.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/menus/MenuElementFactories.h"
#include "game/presentation/ControllerIcon.h"
#include "game/widgets/MyTextLabel.h"

#include <string>

using namespace Kesto;

namespace {

constexpr int32_t kIconCount = 7;
constexpr int32_t kFitBox = 2;
constexpr uint32_t kMiddleY = 8;

// The hash of "controller1" to "controller7".
uint32_t iconElementHash(int32_t n) { return djb2Hash(("controller" + std::to_string(n)).c_str()); }

// States 0, 2, 4 and 6 count as moving; any other value, such as 1 or -1, is still.
bool isStill(int32_t partState) { return partState != 0 && partState != 2 && partState != 4 && partState != 6; }

} // namespace

ConnectedDevicesAssembly::ConnectedDevicesAssembly(uint32_t layoutHash) {
    for (int32_t n = 1; n <= kIconCount; ++n) registerHashedName(iconElementHash(n), ("controller" + std::to_string(n)).c_str());
    setDrawable(layoutHash);
    if (m_text) {
        m_text->setTextLayout(kFitBox, 100, 500.0f, 50.0f, 0.0f, 0.0f);
        m_text->setTextFlags(kMiddleY);
    }
}

void ConnectedDevicesAssembly::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (MenuUtils::createTextLabelIfNamed(this, elementNameHash, drawable, "text", m_text, MenuUtils::kLightFont,
                                          nullptr, out))
        return;
    for (int32_t n = 1; n <= kIconCount; ++n) {
        if (elementNameHash != iconElementHash(n)) continue;
        auto* icon = new ControllerIcon(elementNameHash);
        // The order of creation decides which free icon is used first.
        m_icons.push_back(icon);
        out = icon;
        return;
    }
}

void ConnectedDevicesAssembly::start() {
    DynamicDrawableMenu::start();
    if (m_text) m_text->setTextKey("STR_UI_CONNECTED_DEVICES");
    for (ControllerIcon* icon : m_icons) {
        icon->clear();
        icon->hide();
    }
}

int32_t ConnectedDevicesAssembly::execute(int64_t dt) {
    DynamicDrawableMenu::execute(dt);
    matchDevices(presentDevices());
    return -1;
}

ConnectedDevicesAssembly::Presence ConnectedDevicesAssembly::presentDevices() {
    if (const BrovaInputMapper* mapper = BrovaInputMapper::getInstance()) return mapper->getConnectedDevices();
    // All codes start at zero, then touch alone is marked.
    Presence present{};
    present[static_cast<size_t>(PlayerDeviceKind::TOUCH)] = 1;
    return present;
}

void ConnectedDevicesAssembly::matchDevices(const Presence& present) {
    const BrovaInputMapper* mapper = BrovaInputMapper::getInstance();
    auto playerOf = [mapper](int32_t code) {
        return mapper ? mapper->findPlayerOfDevice(static_cast<PlayerDeviceKind>(code)) : -1;
    };
    Presence shown{};
    for (ControllerIcon* icon : m_icons) {
        const int32_t kind = icon->getControllerKind();
        if (kind == 0) continue;
        // The code is checked before it is used as an index. An icon whose device has gone is set
        // to 0, so the second loop below may consider it again in this same call.
        if (!ControllerIcon::isDeviceCode(kind) || !present[static_cast<size_t>(kind)]) {
            icon->setControllerKind(0);
            continue;
        }
        icon->setPlayerNumber(playerOf(kind));
        shown[static_cast<size_t>(kind)] = 1;
    }
    // Lower codes are served first. Each missing device looks for the first free icon, so while
    // that one is moving the later codes wait too, even if a still icon follows it.
    for (int32_t code = 0; code < kCodeCount; ++code) {
        if (!present[static_cast<size_t>(code)] || shown[static_cast<size_t>(code)]) continue;
        ControllerIcon* free = nullptr;
        for (ControllerIcon* icon : m_icons) {
            if (icon->getControllerKind() == 0) {
                free = icon;
                break;
            }
        }
        // No icon left, or the first free one still moving: the device waits for a later frame.
        if (!free || !isStill(free->getPartState())) continue;
        free->setControllerKind(code);
        free->setPlayerNumber(playerOf(code));
    }
}
