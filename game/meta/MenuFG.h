#pragma once
// The foreground every front-end menu shares, drawn over them: its layout carries the party room
// banner (part "RoomInfoCartridge") and the wifi reminder banner (part "WifiInfoCartridge"), each
// built on the layout its part names. Menus switch the banners on and off; the foreground keeps
// the last choice and applies it again whenever it starts.

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>

class ComMgr;
class RoomInfoCartridge;
class WifiInfoCartridge;

class MenuFG : public Kesto::DynamicDrawableView {
public:
    explicit MenuFG(uint32_t layoutNameHash);
    ~MenuFG() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The layout starts, then each banner starts when shown and stops otherwise.
    void start() override;
    // The layout's result.
    int32_t execute(int64_t dt) override;

    // Starts (true) or stops (false) each banner whose choice changes; nothing for the others.
    void setBannersVisible(bool room, bool wifi);
    bool isRoomBannerShown() const { return m_roomShown; }
    bool isWifiBannerShown() const { return m_wifiShown; }
    // The transport whose code and player name the room banner shows (not owned; may be null).
    void setComMgr(ComMgr* transport);
    // Owned by the layout; none before it shows the part.
    RoomInfoCartridge* getRoomBanner() const { return m_roomBanner; }
    WifiInfoCartridge* getWifiBanner() const { return m_wifiBanner; }

private:
    bool m_roomShown = false;
    bool m_wifiShown = false;
    RoomInfoCartridge* m_roomBanner = nullptr;
    WifiInfoCartridge* m_wifiBanner = nullptr;
    ComMgr* m_transport = nullptr;
};
