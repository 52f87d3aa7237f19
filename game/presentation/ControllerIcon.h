#pragma once
// One icon of a connected input device with the number of the player who uses it, as the setup
// screens' device strip and the player markers show it. Its layout's part "controller" is the frame
// that comes in, shows, leaves and hides (a drawable of its own, by default "connected_devices_part",
// in states 0 coming in, 1 shown, 2 leaving, 3 hidden); "device_bundle", which shows
// "connected_devices__bun" in the state player number + 5 x icon number, and "number", the pad's
// number under a pad's icon, stand in the icon's layout or inside that part (built by the icon
// either way).
//
// The icon number of a device code (the input mapper's codes): 1 (bot) 5, 3 and 8 (keyboard) 2,
// 4 to 7 (pads) 4, 9 (touch and keyboard) 7, 10 (the online player's every device) 4 while pad 1 is
// free, else 7 while the keyboard is free, else 0; any other real code (2, touch) 0. Code 0 has none:
// the frame leaves. A code outside 0 to 10 counts as 0 and is logged.

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>

namespace Kesto {
class TextLabel;
}

class ControllerIcon : public Kesto::DynamicDrawableView {
public:
    static constexpr const char* kDefaultPart = "connected_devices_part";
    static constexpr const char* kBundle = "connected_devices__bun";
    // States of the "controller" part.
    static constexpr int32_t kComingIn = 0;
    static constexpr int32_t kShown = 1;
    static constexpr int32_t kLeaving = 2;
    static constexpr int32_t kHidden = 3;
    // The number of device codes (0 to 10).
    static constexpr int32_t kCodeCount = 11;

    // The icon shows the layout of layoutHash; its "controller" part shows the drawable of partHash.
    ControllerIcon(uint32_t layoutHash, uint32_t partHash);
    // The same with "connected_devices_part" as the part.
    explicit ControllerIcon(uint32_t layoutHash);
    ControllerIcon(const ControllerIcon&) = delete;
    ControllerIcon& operator=(const ControllerIcon&) = delete;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // The layout started, nothing shown yet; an icon that has a device shows it again, any other
    // one hides.
    void start() override;
    // The layout stopped, the number stopped, the frame hidden.
    void stop() override;
    // The number stopped and the frame hidden.
    void hide();
    // The number started and the frame shown; the flag changes nothing (an icon is hidden by hide).
    void setVisible(bool visible) override;
    // -1 counts as 0; a change refreshes.
    void setPlayerNumber(int32_t number);
    // A change is stored and refreshed; pads also set the pad number.
    void setControllerKind(int32_t deviceCode);
    // No device any more, without refreshing.
    void clear();
    // Shows the device and the player, or lets the frame leave without a device.
    void refresh();

    // Whether the code is one of the input mapper's (0 to 10).
    static bool isDeviceCode(int32_t deviceCode) { return deviceCode >= 0 && deviceCode < kCodeCount; }
    // The code itself, or 0 (logged) outside 0 to 10.
    static int32_t checkedDeviceCode(int32_t deviceCode, const char* caller);
    // The icon number of a code (see above); -1 for code 0 (no icon).
    static int32_t iconForDevice(int32_t deviceCode);
    static int32_t bundleState(int32_t playerNumber, int32_t icon) { return playerNumber + 5 * icon; }

    uint32_t getLayoutHash() const { return m_layoutHash; }
    uint32_t getPartHash() const { return m_partHash; }
    int32_t getPlayerNumber() const { return m_playerNumber; }
    int32_t getControllerKind() const { return m_controllerKind; }
    int32_t getShownKind() const { return m_shownKind; }
    int32_t getPadNumber() const { return m_padNumber; }
    int32_t getIcon() const { return iconForDevice(m_controllerKind); }
    // The state of the "controller" part (kHidden without one) and of "device_bundle" (-1 without).
    int32_t getPartState() const;
    int32_t getBundleState() const;
    Kesto::GameElement* getControllerPart() const { return m_controller; }
    Kesto::DynamicDrawableView* getDeviceBundle() const { return m_bundle; }
    Kesto::TextLabel* getNumber() const { return m_number; }

private:
    void setPartState(int32_t state);

    uint32_t m_layoutHash;
    uint32_t m_partHash;
    int32_t m_shownKind = 0;
    int32_t m_controllerKind = 0;
    int32_t m_playerNumber = 0;
    int32_t m_padNumber = 0;
    // Parts of the layout, owned by it.
    Kesto::GameElement* m_controller = nullptr;
    Kesto::DynamicDrawableView* m_bundle = nullptr;
    Kesto::TextLabel* m_number = nullptr;
};
