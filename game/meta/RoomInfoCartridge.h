#pragma once
// The party room banner of the menu foreground: the room's code in white digits and the local
// player's name, so that a host can read the code out to friends. Its layout is a bundle: a start
// shows child 0 (the banner coming in) with the code and the name the transport holds at that
// moment, a stop shows child 2 (the banner leaving); the banner keeps running either way. The code
// screen writes the digits being typed into the banner's code, and the online setup makes the code
// pulse. The banner listens to the input manager from its first start until it is destroyed, once.

#include "engine/ui/DynamicDrawableMenu.h"

#include <cstdint>
#include <memory>

class ComMgr;
class RoomCode;
namespace MenuUtils {
class MyTextLabel;
}

class RoomInfoCartridge : public Kesto::DynamicDrawableMenu {
public:
    explicit RoomInfoCartridge(uint32_t layoutNameHash);
    ~RoomInfoCartridge() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    // The layout, then the code.
    void load() override;
    // The code, then the layout.
    void unload() override;
    // The layout started on child 0, the labels' texts set again, the transport's player name and
    // code shown (no digit for a transport without a code, or without a transport).
    void start() override;
    // Child 2 shown; nothing else stops.
    void stop() override;

    // The code's pulse on or off.
    void setRoomCodePulsing(bool on);
    // Where the name and the code come from (not owned; may be null).
    void setComMgr(ComMgr* transport) { m_transport = transport; }

    RoomCode* getRoomCode() const { return m_roomCode.get(); }
    MenuUtils::MyTextLabel* getRoomNameLabel() const { return m_roomNameLabel; }
    MenuUtils::MyTextLabel* getPlayerNameLabel() const { return m_playerNameLabel; }
    MenuUtils::MyTextLabel* getPlayerName() const { return m_playerName; }

private:
    std::unique_ptr<RoomCode> m_roomCode;
    ComMgr* m_transport = nullptr;
    // Owned by the layout's view, which made them.
    MenuUtils::MyTextLabel* m_roomNameLabel = nullptr;
    MenuUtils::MyTextLabel* m_playerNameLabel = nullptr;
    MenuUtils::MyTextLabel* m_playerName = nullptr;
};
