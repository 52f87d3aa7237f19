#pragma once
// The picture of the controller a player plays with, and the player's number, as the setup menus
// and the player markers show it. It is built from an assembly and a part of it; it shows the view
// of the assembly's drawable (nothing while the repository has no drawable of that name), with the
// icon of the device kind as that view's state.
//
// Device codes map to icons: 4 to 7 (the game pads) give icons 1 to 4, 10 (every device) gives
// icon 1; any other code keeps the icon's default, 0. Player number -1 shows as 0.

#include "engine/graphics/GameElementWrapper.h"

#include <cstdint>

class ControllerIcon : public Kesto::GameElementWrapper {
public:
    static constexpr int32_t kDefaultIcon = 0;

    ControllerIcon(uint32_t assemblyHash, uint32_t partHash);
    ControllerIcon(const ControllerIcon&) = delete;
    ControllerIcon& operator=(const ControllerIcon&) = delete;

    // Shown: its elements are started and it paints; hidden: it paints nothing.
    void setVisible(bool visible) override;
    // Stores the number (-1 reads as 0) and refreshes the icon.
    void setPlayerNumber(int32_t number);
    // Stores the device code and refreshes the icon.
    void setControllerKind(int32_t deviceCode);

    void paint(Kesto::Graphic* graphic) override;

    // The icon of a device code (see above).
    static int32_t iconForDevice(int32_t deviceCode);

    uint32_t getAssemblyHash() const { return m_assemblyHash; }
    uint32_t getPartHash() const { return m_partHash; }
    int32_t getPlayerNumber() const { return m_playerNumber; }
    int32_t getControllerKind() const { return m_controllerKind; }
    int32_t getIcon() const { return iconForDevice(m_controllerKind); }

private:
    void refresh();

    uint32_t m_assemblyHash;
    uint32_t m_partHash;
    int32_t m_playerNumber = 0;
    int32_t m_controllerKind = 0;
};
