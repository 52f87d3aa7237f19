#pragma once
// What the room-code tests share: texts that read "?<key>", and a transport that keeps the code
// numbers it is given and answers a player name.

#include "engine/text/TextMgr.h"
#include "game/online/ComMgr.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace RoomCodeTest {

class KeyTexts : public Kesto::TextMgr {
public:
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        const std::string text = std::string("?") + key;
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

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
