#pragma once
// The strip of connected input devices on a setup screen: its title and up to seven controller
// icons, one per device present (touch always; the keyboard and touch-with-keyboard while a keyboard
// is connected; each connected pad), each with the number of the player holding that device. Every
// frame the icons follow the devices: an icon whose device went away leaves, and a device without
// an icon takes the first free icon once that icon's frame is still (not coming in or leaving).

#include "engine/ui/DynamicDrawableMenu.h"

#include <array>
#include <cstdint>
#include <vector>

namespace MenuUtils {
class MyTextLabel;
}
class ControllerIcon;

class ConnectedDevicesAssembly : public Kesto::DynamicDrawableMenu {
public:
    static constexpr int32_t kCodeCount = 11;
    using Presence = std::array<uint8_t, kCodeCount>;

    explicit ConnectedDevicesAssembly(uint32_t layoutHash);
    ConnectedDevicesAssembly(const ConnectedDevicesAssembly&) = delete;
    ConnectedDevicesAssembly& operator=(const ConnectedDevicesAssembly&) = delete;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The layout started, the title set, every icon without a device and hidden.
    void start() override;
    // The layout, then the icons matched with the devices present.
    int32_t execute(int64_t dt) override;

    // The devices present now, by code 0 to 10 (the input mapper's table; touch alone without one).
    static Presence presentDevices();
    // One matching step against that table.
    void matchDevices(const Presence& present);

    const std::vector<ControllerIcon*>& getIcons() const { return m_icons; }
    MenuUtils::MyTextLabel* getText() const { return m_text; }

private:
    MenuUtils::MyTextLabel* m_text = nullptr;
    std::vector<ControllerIcon*> m_icons; // owned by the layout
};
