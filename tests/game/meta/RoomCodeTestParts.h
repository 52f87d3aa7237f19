#pragma once
// What the room-code tests share: texts that read "?<key>" (the menu frame's), and a transport that
// keeps the code numbers it is given and answers a player name.

#include "game/online/ComMgr.h"
#include "tests/game/menus/MenuFrameSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RoomCodeTest {

using MenuFrameTest::KeyTexts;

class CodeTransport : public ComMgr {
public:
    uint16_t getLocalSlot() const override { return 0; }
    bool isConnected() const override { return true; }
    bool isJoined() const override { return false; }
    void disconnect() override {}
    void clearSession() override {}
    bool peekReceived(ReceivedRecordInfo&) override { return false; }
    uint32_t popReceived(void*, uint32_t) override { return 0; }
    void discardPendingData() override {}
    std::string getLocalName() const override { return name; }
    void setPlayerId(int64_t id) override {
        ComMgr::setPlayerId(id);
        ids.push_back(id);
    }
    std::string name = "Mika";
    std::vector<int64_t> ids;
};

} // namespace RoomCodeTest
