#pragma once
// The player services of this platform, behind the players-data manager: the local account file,
// a cloud store of one folder per account id with one file per key, one leaderboard file per
// account, the achievement percentages reported this run, the store's change flags and the
// reachability setting. Requests are answered on the next update of the manager, never inside
// the call, and always on the main thread.

#include "platform/LocalPlayerAccount.h"
#include "platform/PlayerServicesSettings.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Kesto {

class GameCenterPlayersDataMgr;

class GameKitPlayerManager {
public:
    static constexpr const char* kCloudFolder = "cloud";
    static constexpr const char* kLeaderboardFolder = "leaderboards";
    static constexpr const char* kWeeklyLeaderboard = "grp.WeeklyBattleArena";
    static constexpr const char* kAllTimeLeaderboard = "grp.AllTimeBattleArena";
    static constexpr int64_t kPending = -2;
    static constexpr int64_t kFailed = -1;

    // Change reasons of the cloud store.
    enum ChangeReason : int32_t { kServerChange = 0, kInitialSyncChange = 1, kQuotaViolationChange = 2, kAccountChange = 3 };

    explicit GameKitPlayerManager(GameCenterPlayersDataMgr& owner);

    // The documents folder holding the account, settings, store and leaderboards (the file
    // manager's documents folder when none is set). Set it before the first request.
    void setDocumentsFolder(const std::string& folder) { m_folder = folder; }
    const std::string& getDocumentsFolder();

    // Reads the settings once.
    void initObservers();
    const PlayerServicesSettings& getSettings();

    // Signs the local account in on the next update.
    void authenticateLocalPlayer();
    // Answers the requests made since the last update.
    void update();

    bool isOnline();
    // The system screens of newer versions (the access point) do not exist here.
    bool gameKit14IsAvailable() const { return false; }

    // The account read or made for this folder; null while none could be (a corrupt or unwritable
    // account file). Loads it on first use.
    const LocalPlayerAccount* getAccount();

    // The cloud store (see the players-data manager's readCloudData and writeCloudData).
    bool readData(const char* key, uint8_t** data, uint32_t* length);
    bool writeData(const char* key, const uint8_t* data, uint32_t length);
    // A key names a file: empty keys, keys with '/', '\', "..", a control character, or a leading
    // '.' are refused.
    static bool isValidCloudKey(const char* key);

    // A change reported by the store: sets that reason's flag; an account change also tells the
    // data listeners. Other reasons are ignored. Main thread.
    void handleChangesFromCloud(int32_t reason);
    bool takeFlag(ChangeReason reason);

    void leaderboardScoreSubmit(int64_t score, const char* leaderboardId);
    void leaderboardScoreRequestFetch(const char* leaderboardId);
    bool leaderboardScoreRequestIsFetched(const char* leaderboardId) const;
    int64_t leaderboardScoreRequestResultGetAndDestroy(const char* leaderboardId);
    void leaderboardScoreRequestsFetchCleanAll();
    // The stored score of the signed-in player (0 when signed out; -1 for an unknown leaderboard).
    int64_t readLocalScore(const char* leaderboardId);
    static bool isKnownLeaderboard(const std::string& leaderboardId);

    void reportAchievement(const char* identifier, float percent);
    const std::map<std::string, float>& getReportedAchievements() const { return m_achievements; }

private:
    enum class AccountState { NotLoaded, Ready, Unavailable };

    // Whether the local player has been authenticated with this account.
    bool isSignedIn();
    bool synchroniseStore(std::string& folder);
    std::string leaderboardPath();
    // Reads the account's scores; a corrupt file reads empty, with one log line.
    std::map<std::string, int64_t> readScores();

    GameCenterPlayersDataMgr& m_owner;
    std::string m_folder;
    PlayerServicesSettings m_settings;
    bool m_settingsRead = false;
    LocalPlayerAccount m_account;
    AccountState m_accountState = AccountState::NotLoaded;
    bool m_authenticationPending = false;
    std::map<std::string, int64_t> m_requests;
    std::set<std::string> m_unanswered;
    std::atomic<bool> m_flags[4] = {};
    std::map<std::string, float> m_achievements;
};

} // namespace Kesto
