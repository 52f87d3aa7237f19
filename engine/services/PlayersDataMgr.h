#pragma once
// The platform's player services: the local player, cloud data, the player screen and access
// point, leaderboards, and the listeners told about data, account and connection changes.

#include <cstdint>
#include <vector>

#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Vector2.h"

namespace Kesto {

struct Player;

class PlayersDataListener {
public:
    virtual ~PlayersDataListener() = default;
    // The cloud container of that name is ready ("Save" for the save game).
    virtual void onDataReady(const char* containerName) = 0;
    virtual void onPlayerChanged() = 0;
};

class PlayersConnectionListener {
public:
    virtual ~PlayersConnectionListener() = default;
    virtual void onPlayerConnected(Player* player) = 0;
};

class PlayersDataMgr {
public:
    // Publishes this manager; a later one replaces it.
    PlayersDataMgr();
    virtual ~PlayersDataMgr() = 0;
    PlayersDataMgr(const PlayersDataMgr&) = delete;
    PlayersDataMgr& operator=(const PlayersDataMgr&) = delete;

    static PlayersDataMgr* getSingleton() { return s_singleton; } // process-wide by nature: the device player's services

    virtual void init() {}
    virtual void close() {}
    virtual Player* getLocalPlayer() { return nullptr; }

    // True when data under the key was read into a new buffer from the C allocator (the caller
    // frees it); false when the store cannot synchronise (outputs untouched) or holds nothing
    // (data null, length 0).
    virtual bool readCloudData(const char* key, uint8_t** data, uint32_t* length) = 0;
    // Stores a copy of the bytes; answers whether the store then synchronised. Length 0 writes
    // nothing and answers false.
    virtual bool writeCloudData(const char* key, const uint8_t* data, uint32_t length) = 0;
    virtual void reportAchievement(const char* achievementName, float percentage) = 0;

    // Whether the cloud store reported that kind of change since the last call (clears it).
    virtual bool takeCloudServerChange() { return false; }
    virtual bool takeCloudInitialSyncChange() { return false; }
    virtual bool takeCloudQuotaViolation() { return false; }
    virtual bool takeCloudAccountChange() { return false; }

    virtual void showPlayerUi(int32_t argument) = 0;
    virtual void authenticate() {}
    // The local player's sign-in has finished, signed in or not; at once where there is no service.
    virtual bool isAuthenticationDone() { return true; }
    virtual bool isOnline() { return true; }
    virtual bool isServiceAvailable() { return true; }
    virtual bool canShowPlayerUi() { return true; }

    virtual void showAccessPoint() = 0;
    virtual void hideAccessPoint() = 0;
    virtual bool isAccessPointAvailable() = 0;
    virtual bool isPresentingAccessPoint() = 0;
    virtual void triggerAccessPoint() = 0;
    // Screen coordinates; all zero when no access point is available.
    virtual AARectangle getAccessPointFrame() = 0;

    virtual void submitLeaderboardScore(int64_t score, const char* leaderboardId) {
        (void)score;
        (void)leaderboardId;
    }
    virtual void requestLeaderboardScores(const char* leaderboardId) { (void)leaderboardId; }
    virtual bool areLeaderboardScoresFetched(const char* leaderboardId) {
        (void)leaderboardId;
        return false;
    }
    virtual int64_t takeLeaderboardScoresResult(const char* leaderboardId) {
        (void)leaderboardId;
        return -1;
    }
    virtual void clearLeaderboardRequests() {}

    virtual Vector2 getPresentingViewSize() = 0;

    // onPlayerChanged on every data listener, in registration order.
    void notifyPlayerChanged();
    // onDataReady on every data listener, in registration order.
    void notifyDataReady(const char* containerName);
    // onPlayerConnected on every connection listener in order, then clearLeaderboardRequests.
    void notifyPlayerConnected(Player* player);

    void addDataListener(PlayersDataListener* listener);
    void removeDataListener(PlayersDataListener* listener);
    void addConnectionListener(PlayersConnectionListener* listener);
    void removeConnectionListener(PlayersConnectionListener* listener);

protected:
    std::vector<PlayersDataListener*> m_dataListeners;
    std::vector<PlayersConnectionListener*> m_connectionListeners;

private:
    static PlayersDataMgr* s_singleton;
};

} // namespace Kesto
