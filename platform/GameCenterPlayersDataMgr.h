#pragma once
// The players-data manager of this platform: the local player's record and sign-in, the cloud
// store, leaderboards, the players' screen (a debug-UI window with the achievements and the two
// leaderboard values; input pauses while it shows). The newer system access point does not exist
// here: its operations do nothing and answer false or zeros. The application updates the manager
// with its other managers; that is where answers arrive.

#include "engine/services/Manager.h"
#include "engine/services/LeaderBoardRecords.h"
#include "engine/services/PlayersDataMgr.h"
#include "platform/GameCenterAchievementsMgr.h"

#include <atomic>
#include <memory>
#include <string>

namespace Kesto {

class GameKitPlayerManager;
struct LocalPlayerAccount;

class GameCenterPlayersDataMgr : public PlayersDataMgr, public Manager {
public:
    GameCenterPlayersDataMgr();
    ~GameCenterPlayersDataMgr() override;

    // The manager built last (null once it is gone).
    static GameCenterPlayersDataMgr* getInstance() { return s_instance; } // process-wide by nature: the device player's services

    // Both the players-data manager's and the application manager's init: reads the settings
    // (again calls change nothing).
    void init() override;
    void close() override {}
    int32_t update(int64_t dt) override;

    Player* getLocalPlayer() override { return &m_localPlayer; }
    bool readCloudData(const char* key, uint8_t** data, uint32_t* length) override;
    bool writeCloudData(const char* key, const uint8_t* data, uint32_t length) override;
    // Remembers the percentage for the players' screen.
    void reportAchievement(const char* achievementName, float percentage) override;

    bool takeCloudServerChange() override;
    bool takeCloudInitialSyncChange() override;
    bool takeCloudQuotaViolation() override;
    bool takeCloudAccountChange() override;

    // Shows the players' screen (the argument is the screen's page: achievements), unless shown.
    void showPlayerUi(int32_t argument) override;
    void authenticate() override;
    bool isOnline() override;
    // Whether an authentication has been answered.
    bool isServiceAvailable() override { return m_authenticationAnswered; }
    bool canShowPlayerUi() override { return !m_playerUiShown; }

    void showAccessPoint() override {}
    void hideAccessPoint() override {}
    bool isAccessPointAvailable() override { return false; }
    bool isPresentingAccessPoint() override { return false; }
    void triggerAccessPoint() override {}
    AARectangle getAccessPointFrame() override { return AARectangle(0, 0, 0, 0); }

    void submitLeaderboardScore(int64_t score, const char* leaderboardId) override;
    void requestLeaderboardScores(const char* leaderboardId) override;
    bool areLeaderboardScoresFetched(const char* leaderboardId) override;
    int64_t takeLeaderboardScoresResult(const char* leaderboardId) override;
    void clearLeaderboardRequests() override;

    Vector2 getPresentingViewSize() override;

    void setPresentingViewController(void* controller) { m_presenter = controller; }
    void setDocumentsFolder(const std::string& folder);
    GameKitPlayerManager& getBridge() { return *m_bridge; }

    // Authentication outcomes, called by the bridge on the main thread.
    void authenticatedPlayer(const LocalPlayerAccount& account);
    void disableGameCenter();
    // Closes the players' screen and gives the input back.
    void dismissPlayerUi();
    bool isPlayerUiShown() const { return m_playerUiShown; }

    // Reports an achievement once: when the state is 0 it becomes 1 and the report goes to the
    // signed-in player's record, answered on a later update (a failure puts the state back to 0);
    // when it is already 1 nothing is sent.
    void updateAchievement(const char* identifier, const std::shared_ptr<std::atomic<uint32_t>>& state, float percent);
    // Copies the signed-in player's completions into the table's states on a later update.
    void loadAchievements(const AchievementCompletionTable& table);

    // The device's model name as the record shows it.
    static std::string deviceModelName();

private:
    void drawPlayerUi();

    static GameCenterPlayersDataMgr* s_instance;
    Player m_localPlayer;
    std::unique_ptr<GameKitPlayerManager> m_bridge;
    void* m_presenter = nullptr;
    bool m_authenticationAnswered = false;
    bool m_playerUiShown = false;
    int64_t m_shownScores[2] = {0, 0}; // read when the players' screen opens
};

} // namespace Kesto
