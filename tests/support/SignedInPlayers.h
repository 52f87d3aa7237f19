#pragma once
// A player account that is signed in at once, with no cloud store, access point or achievement
// reports; `online` answers whether the device has the network.

#include "engine/core/math/AARectangle.h"
#include "engine/services/PlayersDataMgr.h"

namespace KestoTest {

class SignedInPlayers : public Kesto::PlayersDataMgr {
public:
    bool readCloudData(const char*, uint8_t**, uint32_t*) override { return false; }
    bool writeCloudData(const char*, const uint8_t*, uint32_t) override { return false; }
    void reportAchievement(const char*, float) override {}
    void showPlayerUi(int32_t) override {}
    void authenticate() override {}
    bool isAuthenticationDone() override { return true; }
    bool isOnline() override { return online; }
    void showAccessPoint() override {}
    void hideAccessPoint() override {}
    bool isAccessPointAvailable() override { return false; }
    bool isPresentingAccessPoint() override { return false; }
    void triggerAccessPoint() override {}
    Kesto::AARectangle getAccessPointFrame() override { return Kesto::AARectangle(0, 0, 0, 0); }
    Kesto::Vector2 getPresentingViewSize() override { return Kesto::Vector2(0, 0); }

    bool online = true;
};

} // namespace KestoTest
